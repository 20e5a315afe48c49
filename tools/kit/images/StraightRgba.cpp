/*
 * Turns 32-bit premultiplied pixels, alpha in the top byte, into straight R, G, B, A bytes, one
 * pixel at a time.
 */
#include "images/StraightRgba.h"

#include <algorithm>

namespace larkspin::kit {

namespace {

// alpha must not be 0. Adding half of it rounds to nearest: colour 50 at alpha 100 gives (12750 +
// 50) / 100 = 128.
[[nodiscard]] uint8_t unmultiply(uint32_t colour, uint32_t alpha) {
  return static_cast<uint8_t>(std::min<uint32_t>(255u, (colour * 255u + alpha / 2u) / alpha));
}

}  // namespace

std::vector<uint8_t> straightRgba(PixelView premultiplied) {
  if (!premultiplied.valid()) return {};
  const size_t count = static_cast<size_t>(premultiplied.width) * static_cast<size_t>(premultiplied.height);
  std::vector<uint8_t> bytes(count * 4);
  for (size_t i = 0; i < count; ++i) {
    const uint32_t pixel = premultiplied.pixels[i];
    const uint32_t alpha = pixel >> 24;
    // Avoids a division by zero; the vector starts zeroed, so this pixel's bytes are already
    // right.
    if (alpha == 0) continue;
    uint8_t* out = &bytes[i * 4];
    out[0] = unmultiply((pixel >> 16) & 0xFFu, alpha);
    out[1] = unmultiply((pixel >> 8) & 0xFFu, alpha);
    out[2] = unmultiply(pixel & 0xFFu, alpha);
    out[3] = static_cast<uint8_t>(alpha);
  }
  return bytes;
}

}  // namespace larkspin::kit
