#include "vfs/DiskFile.h"
#include "vfs/Utf8Path.h"

#include <windows.h>

namespace larkspin {

// The name goes to the system as UTF-16. Folders and devices are refused
// before opening (a pipe or a console would block the GUI thread).
FileStream openRegularFile(const std::string& name) {
  const std::filesystem::path path = pathFromUtf8(name);
  if (path.empty()) return nullptr;
  WIN32_FILE_ATTRIBUTE_DATA info{};
  if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &info) == FALSE) return nullptr;
  if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) return nullptr;
  return FileStream(_wfopen(path.c_str(), L"rb"));
}

}  // namespace larkspin
