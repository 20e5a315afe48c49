/*
 * Splits a subcommand's arguments into positionals and name-value pairs, turns a time into a
 * number, and prints usage errors. The results of splitOptions are views into the caller's
 * strings, so those strings must outlive the OptionArgs.
 */
#include "KitArgs.h"

#include "KitCommands.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace larkspin::kit {

bool wantsHelp(Args args) {
  return std::any_of(args.begin(), args.end(), [](std::string_view a) { return a == "--help" || a == "-h"; });
}

int usageError(std::string_view command, std::string_view usage) {
  std::fprintf(stderr, "usage: larkspin-kit %.*s %.*s\n", static_cast<int>(command.size()), command.data(),
               static_cast<int>(usage.size()), usage.data());
  return 2;
}

std::optional<double> parseSeconds(std::string_view text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used, so 1.5s fails; from_chars accepts inf and nan, which isfinite
  // then turns away.
  if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) || value < 0.0)
    return std::nullopt;
  return value;
}

std::optional<std::string_view> OptionArgs::value(std::string_view name) const {
  std::optional<std::string_view> found;
  for (const auto& [option, given] : options) {
    if (option == name) found = given;
  }
  return found;
}

std::optional<OptionArgs> splitOptions(Args args, std::span<const std::string_view> names) {
  OptionArgs split;
  for (size_t i = 0; i < args.size(); ++i) {
    if (!args[i].starts_with("--")) {
      split.positional.push_back(args[i]);
      continue;
    }
    if (std::find(names.begin(), names.end(), args[i]) == names.end() || i + 1 == args.size()) return std::nullopt;
    // The next argument is taken as the value whatever it looks like: --from --scene stores
    // --scene as the value of --from.
    split.options.emplace_back(args[i], args[i + 1]);
    ++i;
  }
  return split;
}

}  // namespace larkspin::kit
