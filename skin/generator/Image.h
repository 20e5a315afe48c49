// The pixels every skin file stores: straight (not premultiplied) colour, one
// 32-bit value per pixel with blue in the low byte and alpha in the top byte,
// rows top-down. Cairo draws premultiplied; this is where the two meet.
#pragma once

#include "CairoHandles.h"

#include <cstdint>
#include <vector>

namespace larkspin::skin {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  Image() = default;
  Image(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0u) {}

  [[nodiscard]] uint32_t at(int x, int y) const { return pixels[index(x, y)]; }
  uint32_t& at(int x, int y) { return pixels[index(x, y)]; }

 private:
  [[nodiscard]] size_t index(int x, int y) const {
    return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
  }
};

[[nodiscard]] constexpr uint32_t alphaOf(uint32_t pixel) { return pixel >> 24; }

// Premultiplied cairo pixels to straight ones.
Image imageFromSurface(cairo_surface_t* surface);
// Straight pixels to a premultiplied cairo surface (for previews and reuse).
SurfacePtr surfaceFromImage(const Image& image);
// Copies a rectangle out of a picture.
Image crop(const Image& image, int x, int y, int width, int height);

}  // namespace larkspin::skin
