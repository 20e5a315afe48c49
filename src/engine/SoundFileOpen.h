// Opening a sound file with libsndfile by a UTF-8 name. libsndfile's own
// sf_open takes the C runtime's narrow names, which on Windows are in the
// ANSI code page: there the name goes in as UTF-16 (sf_wchar_open). Each
// system has its own file (SoundFileOpenPosix.cpp, SoundFileOpenWindows.cpp),
// chosen by the build.
#pragma once

#include <sndfile.h>

#include <string>

namespace larkspin::engine {

// sf_open's contract: the open file or null; `info` as sf_open fills it.
[[nodiscard]] SNDFILE* openSoundFile(const std::string& path, int mode, SF_INFO* info);

}  // namespace larkspin::engine
