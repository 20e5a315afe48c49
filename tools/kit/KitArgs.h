// Argument helpers shared by the kit's subcommands.
#pragma once

#include <optional>
#include <string_view>

namespace larkspin::kit {

// The longest stretch of music a command renders: ten minutes.
inline constexpr double kMaxSeconds = 600.0;

// Prints "usage: larkspin-kit COMMAND USAGE" on stderr; returns the exit
// code of a usage error, 2.
int usageError(std::string_view command, std::string_view usage);

// A time in seconds: a finite number, 0 or more.
[[nodiscard]] std::optional<double> parseSeconds(std::string_view text);

}  // namespace larkspin::kit
