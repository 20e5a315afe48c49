// sndfile.h declares sf_wchar_open only with this switch and the Windows
// types in scope.
#include <windows.h>
#define ENABLE_SNDFILE_WINDOWS_PROTOTYPES 1

#include "engine/SoundFileOpen.h"
#include "vfs/Utf8Path.h"

namespace larkspin::engine {

SNDFILE* openSoundFile(const std::string& path, int mode, SF_INFO* info) {
  const std::filesystem::path name = pathFromUtf8(path);
  if (name.empty()) return nullptr;
  return sf_wchar_open(name.c_str(), mode, info);
}

}  // namespace larkspin::engine
