// The program's own file on Windows: GetModuleFileNameW of the process's
// executable, grown until the whole path fits (paths may pass MAX_PATH).
#include "platform/ProgramFolder.h"

#include <windows.h>

#include <string>

namespace larkspin {

std::optional<std::filesystem::path> programFile() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::nullopt;
    if (length < path.size()) {
      path.resize(length);
      return std::filesystem::path(path);
    }
    if (path.size() >= 32768) return std::nullopt;  // longer than any Windows path
    path.resize(path.size() * 2);
  }
}

std::optional<std::string> programFolder() {
  const std::optional<std::filesystem::path> executable = programFile();
  if (!executable) return std::nullopt;
  const std::u8string folder = executable->parent_path().u8string();
  return std::string(folder.begin(), folder.end());
}

}  // namespace larkspin
