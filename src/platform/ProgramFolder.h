// The folder that holds the running program's executable.
#pragma once

#include <optional>
#include <string>

namespace larkspin {

// An absolute path (UTF-8); nothing when the system cannot tell.
[[nodiscard]] std::optional<std::string> programFolder();

}  // namespace larkspin
