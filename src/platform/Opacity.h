// The constant opacity of the layered path: every byte of a premultiplied
// pixel, colour and alpha alike, scaled by opacity / 255, which is what a
// source-over blend with a constant alpha and per-pixel alpha does.
#pragma once

#include <cstdint>
#include <span>

namespace larkspin {

// One byte scaled by opacity / 255, rounded to nearest (exact for every pair).
[[nodiscard]] constexpr uint32_t scaleByte(uint32_t value, uint32_t opacity) {
  const uint32_t t = value * opacity + 128u;
  return (t + (t >> 8)) >> 8;
}

// One premultiplied pixel with all four bytes scaled.
[[nodiscard]] constexpr uint32_t scalePixel(uint32_t pixel, uint32_t opacity) {
  uint32_t out = 0;
  for (uint32_t shift = 0; shift < 32; shift += 8) {
    out |= scaleByte((pixel >> shift) & 0xFFu, opacity) << shift;
  }
  return out;
}

// Writes source scaled by opacity (0..255) into destination, pixel by pixel,
// over the shorter of the two. Opacity 255 copies, 0 clears.
void scaleByOpacity(std::span<const uint32_t> source, std::span<uint32_t> destination, uint8_t opacity);

}  // namespace larkspin
