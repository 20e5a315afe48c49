// Which parts of the back buffer a frame changed, kept as a grid of 8 x 8
// pixel tiles: fine enough that the scattered pixels of the reactive cover
// do not damage the whole picture, coarse enough that a frame's bookkeeping
// costs next to nothing. The presentation turns it into rectangles.
#pragma once

#include "gfx/PixelRect.h"

#include <cstdint>
#include <span>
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
  // The tile of a pixel in the grid over a picture `width` pixels wide, for
  // addTiles: its callers work a tile list out once and damage it often.
  [[nodiscard]] static uint32_t tileOf(int32_t x, int32_t y, int32_t width) {
    return static_cast<uint32_t>((y / kTile) * columnsFor(width) + x / kTile);
  }
  // Tiles of this grid (tileOf with its width); those outside are ignored.
  void addTiles(std::span<const uint32_t> tiles) {
    for (uint32_t index : tiles) {
      if (index >= tiles_.size()) continue;
      dirtyCount_ += 1 - tiles_[index];
      tiles_[index] = 1;
    }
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
  // The first damaged tile of a tile row at or after `column`; columns_
  // when there is none.
  [[nodiscard]] int32_t nextDamaged(const uint8_t* row, int32_t column) const;
  [[nodiscard]] static int32_t columnsFor(int32_t width) { return (width + kTile - 1) / kTile; }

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
