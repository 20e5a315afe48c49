// The running program's own executable file, and the folder that holds it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace larkspin {

// The executable's absolute path; nothing when the system cannot tell.
[[nodiscard]] std::optional<std::filesystem::path> programFile();

// The folder of programFile(), as an absolute path (UTF-8); nothing when
// the system cannot tell.
[[nodiscard]] std::optional<std::string> programFolder();

}  // namespace larkspin
