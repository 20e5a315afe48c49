#include "platform/ProgramFolder.h"

#include "vfs/Utf8Path.h"

#include <windows.h>

#include <filesystem>
#include <string>

namespace larkspin {

std::optional<std::string> programFolder() {
  // Long paths may exceed MAX_PATH: grow until the name fits.
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return std::nullopt;
    if (length < name.size()) {
      name.resize(length);
      break;
    }
    name.resize(name.size() * 2);
  }
  std::string folder = utf8FromPath(std::filesystem::path(name).parent_path());
  if (folder.empty()) return std::nullopt;
  return folder;
}

}  // namespace larkspin
