/*
 * Finds the executable through the kernel's link /proc/self/exe; programFolder takes the parent of
 * that path.
 */
#include "platform/ProgramFolder.h"

#include <system_error>

namespace larkspin {

std::optional<std::filesystem::path> programFile() {
  std::error_code error;
  // The error_code form reports a failure, such as /proc not being mounted, without throwing.
  std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || executable.empty()) return std::nullopt;
  return executable;
}

std::optional<std::string> programFolder() {
  const std::optional<std::filesystem::path> executable = programFile();
  if (!executable) return std::nullopt;
  return executable->parent_path().string();
}

}  // namespace larkspin
