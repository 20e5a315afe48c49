// Argument helpers shared by the kit's subcommands.
#pragma once

#include "KitCommands.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace larkspin::kit {

// The longest stretch of music a command renders: ten minutes.
inline constexpr double kMaxSeconds = 600.0;

// The longest animated preview: one minute. The WebP animation encoder
// keeps every encoded frame in memory until it assembles the file, and
// appends each frame to a list it walks from the start, so memory grows
// with the length and each frame costs more than the one before. A minute
// takes some 40 s of processor time, 75 MB of memory and makes a 24 MB
// file; ten minutes took over twenty minutes.
inline constexpr double kMaxPreviewSeconds = 60.0;

// Prints "usage: larkspin-kit COMMAND USAGE" on stderr; returns the exit
// code of a usage error, 2.
int usageError(std::string_view command, std::string_view usage);

// A time in seconds: a finite number, 0 or more.
[[nodiscard]] std::optional<double> parseSeconds(std::string_view text);

// A command's arguments: the positional ones in order, and "--NAME VALUE"
// options, anywhere after the command's name.
struct OptionArgs {
  std::vector<std::string_view> positional;
  std::vector<std::pair<std::string_view, std::string_view>> options;

  // The last value given for `name`.
  [[nodiscard]] std::optional<std::string_view> value(std::string_view name) const;
};

// Nothing (a usage error) for an argument starting with "--" that is not
// one of `names`, or one without its value.
[[nodiscard]] std::optional<OptionArgs> splitOptions(Args args, std::span<const std::string_view> names);

}  // namespace larkspin::kit
