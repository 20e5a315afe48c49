// A disk maker's picture as the kit holds it: a StraightImage that knows
// whether its file had an alpha channel.
#pragma once

#include "gfx/StraightImage.h"
#include "platform/PixelTypes.h"

#include <cstdint>
#include <vector>

namespace larkspin::kit {

struct Picture : StraightImage {
  using StraightImage::StraightImage;
  bool hasAlpha = true;  // the file it came from had an alpha channel

  [[nodiscard]] PixelView view() const { return {pixels, width, height}; }
};

[[nodiscard]] constexpr uint32_t alphaOf(uint32_t pixel) { return pixel >> 24; }
[[nodiscard]] constexpr uint32_t redOf(uint32_t pixel) { return (pixel >> 16) & 0xFFu; }
[[nodiscard]] constexpr uint32_t greenOf(uint32_t pixel) { return (pixel >> 8) & 0xFFu; }
[[nodiscard]] constexpr uint32_t blueOf(uint32_t pixel) { return pixel & 0xFFu; }
[[nodiscard]] constexpr uint32_t pixelOf(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
  return (alpha << 24) | (red << 16) | (green << 8) | blue;
}

// The same picture turned top to bottom.
[[nodiscard]] Picture flippedTopToBottom(const Picture& picture);

}  // namespace larkspin::kit
