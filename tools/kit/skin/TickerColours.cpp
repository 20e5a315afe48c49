/*
 * Reads colour texts and recolours a font sheet in two passes: the first finds the darkest and
 * lightest opaque pixels, the second maps each pixel's lightness onto the line between the outline
 * and letter colours.
 */
#include "skin/TickerColours.h"

#include <algorithm>
#include <charconv>
#include <tuple>
#include <utility>

namespace larkspin::kit {

namespace {

constexpr uint32_t kOpaqueFrom = 200;

// 0..255000: 299 R + 587 G + 114 B.
[[nodiscard]] uint32_t lightness(uint32_t pixel) {
  return 299 * redOf(pixel) + 587 * greenOf(pixel) + 114 * blueOf(pixel);
}

[[nodiscard]] uint32_t mix(uint32_t from, uint32_t to, uint32_t place, uint32_t span) {
  // Adding span / 2 rounds to the nearest value: from 0 to 255 at place 1 of 2 gives (0 + 255 + 1)
  // / 2 = 128.
  return (from * (span - place) + to * place + span / 2) / span;
}

}  // namespace

std::optional<uint32_t> parseColour(std::string_view text) {
  if (text.starts_with('#')) text.remove_prefix(1);
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // from_chars stops at the first non-hex character, so "12345G" fails the end test and "FFF" the
  // length test.
  if (text.size() != 6 || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

Picture repaintedSheet(const Picture& sheet, const TickerColours& colours) {
  uint32_t darkest = 0xFFFFFFFFu;
  uint32_t lightest = 0;
  uint32_t darkColour = 0;
  uint32_t lightColour = 0xFFFFFF;
  for (const uint32_t pixel : sheet.pixels) {
    if (alphaOf(pixel) < kOpaqueFrom) continue;
    const uint32_t l = lightness(pixel);
    if (l < darkest) std::tie(darkest, darkColour) = std::pair(l, pixel & 0xFFFFFFu);
    if (l > lightest) std::tie(lightest, lightColour) = std::pair(l, pixel & 0xFFFFFFu);
  }
  const uint32_t outline = colours.outline.value_or(darkColour);
  const uint32_t letters = colours.letters.value_or(lightColour);
  Picture repainted = sheet;
  // A sheet with no opaque pixel, or with a single lightness, has no range; returning here avoids
  // a division by a span of 0.
  if (lightest <= darkest) return repainted;
  const uint32_t span = lightest - darkest;
  for (uint32_t& pixel : repainted.pixels) {
    // Fainter pixels can lie outside the opaque range; clamping keeps span - place in mix from
    // wrapping.
    const uint32_t place = std::clamp(lightness(pixel), darkest, lightest) - darkest;
    pixel =
        pixelOf(mix(redOf(outline), redOf(letters), place, span), mix(greenOf(outline), greenOf(letters), place, span),
                mix(blueOf(outline), blueOf(letters), place, span), alphaOf(pixel));
  }
  return repainted;
}

}  // namespace larkspin::kit
