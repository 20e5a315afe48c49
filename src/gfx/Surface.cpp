/*
 * Sets up and releases a surface's pixel buffer and gives bounds-checked access to it. Pixels,
 * size and back-buffer flag change together, in assign and destroy, because row computes its
 * offsets from the size alone. at checks the column itself and leaves the row check to row.
 */
#include "gfx/Surface.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace larkspin {

bool Surface::makeBackBuffer(int32_t width, int32_t height) {
  // Runs before the size check, so a refused size leaves the surface empty instead of keeping its
  // former pixels.
  destroy();
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return false;
  const auto count = static_cast<size_t>(width) * static_cast<size_t>(height);
  assign(width, height, std::vector<uint32_t>(count, 0u), true);
  return true;
}

void Surface::destroy() {
  pixels_ = {};
  width_ = 0;
  height_ = 0;
  isBackBuffer_ = false;
}

// The caller must pass exactly width * height pixels; nothing here checks it, and row relies on
// it.
void Surface::assign(int32_t width, int32_t height, std::vector<uint32_t> pixels, bool isBackBuffer) {
  pixels_ = std::move(pixels);
  width_ = width;
  height_ = height;
  isBackBuffer_ = isBackBuffer;
}

std::span<uint32_t> Surface::row(int32_t y) {
  // On an empty surface height_ is 0, so no row passes.
  if (y < 0 || y >= height_) {
    throw std::out_of_range("Surface::row: row " + std::to_string(y) + " outside 0.." + std::to_string(height_ - 1));
  }
  return std::span<uint32_t>(pixels_).subspan(static_cast<size_t>(y) * static_cast<size_t>(width_),
                                              static_cast<size_t>(width_));
}

std::span<const uint32_t> Surface::row(int32_t y) const {
  return const_cast<Surface*>(this)->row(y);
}

uint32_t Surface::at(int32_t x, int32_t y) const {
  if (x < 0 || x >= width_) {
    throw std::out_of_range("Surface::at: column " + std::to_string(x) + " outside 0.." + std::to_string(width_ - 1));
  }
  return row(y)[static_cast<size_t>(x)];
}

}  // namespace larkspin
