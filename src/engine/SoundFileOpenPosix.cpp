/*
 * Passes the path's bytes straight to sf_open, without any conversion.
 */
#include "engine/SoundFileOpen.h"

namespace larkspin::engine {

SNDFILE* openSoundFile(const std::string& path, int mode, SF_INFO* info) { return sf_open(path.c_str(), mode, info); }

}  // namespace larkspin::engine
