#include "platform/ProgramFolder.h"

#include <filesystem>
#include <system_error>

namespace larkspin {

std::optional<std::string> programFolder() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || executable.empty()) return std::nullopt;
  return executable.parent_path().string();
}

}  // namespace larkspin
