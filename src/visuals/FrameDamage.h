// Which parts of the back buffer a frame changed, kept as a grid of 8 x 8
// pixel tiles: fine enough that the scattered pixels of the reactive cover
// do not damage the whole picture, coarse enough that a frame's bookkeeping
// costs next to nothing. The presentation turns it into rectangles.
#pragma once

#include "gfx/PixelRect.h"

#include <cstdint>
#include <vector>

namespace larkspin {

class FrameDamage {
 public:
  static constexpr int32_t kTile = 8;

  // A clean grid over width x height pixels.
  void reset(int32_t width, int32_t height);
  void clear();
  void markAll();

  // Parts outside the picture are ignored.
  void addRect(const PixelRect& rect);
  // A pixel of the picture (0 <= x < width, 0 <= y < height).
  void addPixel(int32_t x, int32_t y) {
    uint8_t& tile = tiles_[static_cast<size_t>(y / kTile) * static_cast<size_t>(columns_) + static_cast<size_t>(x / kTile)];
    dirtyCount_ += 1 - tile;
    tile = 1;
  }

  [[nodiscard]] bool empty() const { return dirtyCount_ == 0; }
  [[nodiscard]] bool everything() const { return dirtyCount_ == static_cast<int32_t>(tiles_.size()); }
  // Whether any tile under the rectangle is damaged.
  [[nodiscard]] bool touches(const PixelRect& rect) const;

  // The damaged tiles as rectangles within the picture: runs of tiles in a
  // tile row, joined with the rows below while the run is the same.
  void collectRects(std::vector<PixelRect>& out) const;

 private:
  [[nodiscard]] PixelRect tileSpan(const PixelRect& rect) const;

  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t columns_ = 0;
  int32_t rows_ = 0;
  int32_t dirtyCount_ = 0;
  std::vector<uint8_t> tiles_;  // row-major, 1 = damaged
  // collectRects' scratch, kept so that a frame allocates nothing.
  mutable std::vector<size_t> open_;
  mutable std::vector<size_t> reaching_;
};

}  // namespace larkspin
