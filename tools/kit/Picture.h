// A picture as skin files keep it: straight (not premultiplied) colour, one
// 32-bit value per pixel with blue in the low byte and alpha in the top
// byte, rows top-down without gaps.
#pragma once

#include "platform/PixelTypes.h"

#include <cstdint>
#include <vector>

namespace larkspin::kit {

struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
  bool hasAlpha = true;  // the file it came from had an alpha channel

  Picture() = default;
  Picture(int32_t w, int32_t h) : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0u) {}

  [[nodiscard]] uint32_t at(int32_t x, int32_t y) const { return pixels[index(x, y)]; }
  uint32_t& at(int32_t x, int32_t y) { return pixels[index(x, y)]; }
  [[nodiscard]] PixelView view() const { return {pixels, width, height}; }

 private:
  [[nodiscard]] size_t index(int32_t x, int32_t y) const {
    return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
  }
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
