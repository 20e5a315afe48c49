// A 32-bit picture with per-pixel alpha.
//
// Pixel format, everywhere in the player: one uint32_t per pixel holding blue
// in the low byte, then green, red and alpha in the top byte. Rows run top to
// bottom, `width` pixels each, with no gaps: pixel (x, y) is element
// y * width + x of pixels().
//
// A Surface owns its pixels. How the presentation puts them on screen (a
// platform bitmap, a shared-memory image) is the presentation's business and
// is not kept here. A cleared surface is 0 x 0 with no pixels.
#pragma once

#include "gfx/ImageStatus.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace larkspin {

class Surface {
 public:
  Surface() = default;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  Surface(Surface&&) noexcept = default;
  Surface& operator=(Surface&&) noexcept = default;
  ~Surface() = default;

  // Decodes an uncompressed 32-bit TGA file held in memory (see TgaReader.cpp
  // for the subset read). With `premultiply` each colour channel becomes
  // (channel * alpha) >> 8. On any failure the surface is left cleared.
  [[nodiscard]] ImageStatus loadTga(std::span<const std::byte> file, bool premultiply);

  // Makes this surface the frame the player composes: width x height pixels,
  // all 0. False (and cleared) for a side of 0 or less or above kMaxImageSide.
  [[nodiscard]] bool makeBackBuffer(int32_t width, int32_t height);

  // Releases the pixels and returns to the cleared state.
  void destroy();

  [[nodiscard]] int32_t width() const { return width_; }
  [[nodiscard]] int32_t height() const { return height_; }
  [[nodiscard]] bool empty() const { return pixels_.empty(); }
  // Set for a back buffer, whose pixels are what the presentation shows.
  [[nodiscard]] bool isBackBuffer() const { return isBackBuffer_; }

  [[nodiscard]] std::span<uint32_t> pixels() { return pixels_; }
  [[nodiscard]] std::span<const uint32_t> pixels() const { return pixels_; }

  // One row of `width` pixels; throws std::out_of_range for a row outside.
  [[nodiscard]] std::span<uint32_t> row(int32_t y);
  [[nodiscard]] std::span<const uint32_t> row(int32_t y) const;

  // The pixel at column x, row y; throws std::out_of_range outside.
  [[nodiscard]] uint32_t at(int32_t x, int32_t y) const;

 private:
  void assign(int32_t width, int32_t height, std::vector<uint32_t> pixels, bool isBackBuffer);

  std::vector<uint32_t> pixels_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  bool isBackBuffer_ = false;
};

// Colour channels multiplied by the pixel's own alpha, each (c * a) >> 8;
// alpha kept. 255 at alpha 255 becomes 254; alpha 0 gives black.
[[nodiscard]] constexpr uint32_t premultiplied(uint32_t pixel) {
  const uint32_t a = pixel >> 24;
  const uint32_t b = ((pixel & 0xFFu) * a) >> 8;
  const uint32_t g = (((pixel >> 8) & 0xFFu) * a) >> 8;
  const uint32_t r = (((pixel >> 16) & 0xFFu) * a) >> 8;
  return (a << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace larkspin
