// A picture as skin files store it: straight (not premultiplied) colour,
// one 32-bit value per pixel with blue in the low byte and alpha in the top
// byte, rows top-down without gaps. The skin generator draws into these and
// larkspin-kit reads a disk maker's pictures into them; the player itself
// premultiplies on load (Surface).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace larkspin {

struct StraightImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;

  StraightImage() = default;
  StraightImage(int32_t w, int32_t h)
      : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0u) {}

  [[nodiscard]] uint32_t at(int32_t x, int32_t y) const { return pixels[index(x, y)]; }
  uint32_t& at(int32_t x, int32_t y) { return pixels[index(x, y)]; }

 private:
  [[nodiscard]] size_t index(int32_t x, int32_t y) const {
    return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
  }
};

}  // namespace larkspin
