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
  if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) || value < 0.0)
    return std::nullopt;
  return value;
}

}  // namespace larkspin::kit
