// The ticker's colours live in its font sheet: each glyph is a light letter
// inside a dark outline. A disk maker may name new colours for both, and
// the kit repaints the sheet (the credits set with it follow).
#pragma once

#include "skin/Picture.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace larkspin::kit {

// "#RRGGBB" (the '#' may be left out) as 0xRRGGBB.
[[nodiscard]] std::optional<uint32_t> parseColour(std::string_view text);

struct TickerColours {
  std::optional<uint32_t> letters;  // 0xRRGGBB
  std::optional<uint32_t> outline;
};

// Each pixel's lightness places it between the sheet's darkest and
// lightest opaque colours; it takes the colour at the same place between
// the outline colour and the letter colour (a colour not given stays the
// sheet's own). Alpha is kept.
[[nodiscard]] Picture repaintedSheet(const Picture& sheet, const TickerColours& colours);

}  // namespace larkspin::kit
