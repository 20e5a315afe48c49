/*
 * Keeps one byte per tile, 0 or 1, and beside them a running count of the ones, so that questions
 * about the whole grid need no scan. A reset sizes the grid for a picture, marking sets bytes as
 * the frame is drawn, and collectRects turns them into pixel rectangles without clearing them.
 * Code that changes a tile must keep the count in step.
 */
#include "visuals/FrameDamage.h"

#include <algorithm>
#include <cstring>

namespace larkspin {

void FrameDamage::reset(int32_t width, int32_t height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  columns_ = columnsFor(width_);
  // Rounds up so that a partial tile at the edge gets a row: a height of 20 gives 3 rows, the last
  // 4 pixels high.
  rows_ = (height_ + kTile - 1) / kTile;
  tiles_.assign(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), 0);
  dirtyCount_ = 0;
}

void FrameDamage::clear() {
  std::fill(tiles_.begin(), tiles_.end(), uint8_t{0});
  dirtyCount_ = 0;
}

void FrameDamage::markAll() {
  std::fill(tiles_.begin(), tiles_.end(), uint8_t{1});
  dirtyCount_ = static_cast<int32_t>(tiles_.size());
}

PixelRect FrameDamage::tileSpan(const PixelRect& rect) const {
  // Clipping comes first, so the tile indexes below stay inside the grid.
  const PixelRect clipped = intersection(rect, {0, 0, width_, height_});
  if (clipped.empty()) return {};
  // The far ends are exclusive and round up: pixels 5 to 17 cover tiles 0 to 3, that is 0, 1 and
  // 2.
  return {clipped.left / kTile, clipped.top / kTile, (clipped.right + kTile - 1) / kTile,
          (clipped.bottom + kTile - 1) / kTile};
}

void FrameDamage::addRect(const PixelRect& rect) {
  const PixelRect span = tileSpan(rect);
  for (int32_t row = span.top; row < span.bottom; ++row) {
    uint8_t* tile = tiles_.data() + static_cast<size_t>(row) * static_cast<size_t>(columns_);
    for (int32_t column = span.left; column < span.right; ++column) {
      // Adds 1 for a clean tile and 0 for a marked one, so overlapping rectangles count once; it
      // must run before the write.
      dirtyCount_ += 1 - tile[column];
      tile[column] = 1;
    }
  }
}

bool FrameDamage::touches(const PixelRect& rect) const {
  if (dirtyCount_ == 0) return false;
  const PixelRect span = tileSpan(rect);
  for (int32_t row = span.top; row < span.bottom; ++row) {
    const uint8_t* tile = tiles_.data() + static_cast<size_t>(row) * static_cast<size_t>(columns_);
    for (int32_t column = span.left; column < span.right; ++column)
      if (tile[column] != 0) return true;
  }
  return false;
}

int32_t FrameDamage::nextDamaged(const uint8_t* row, int32_t column) const {
  // Most of a row is clean: eight tiles a step over it.
  for (uint64_t eight = 0; column + 8 <= columns_; column += 8) {
    std::memcpy(&eight, row + column, sizeof eight);
    if (eight != 0) break;
  }
  while (column < columns_ && row[column] == 0) ++column;
  return column;
}

void FrameDamage::collectRects(std::vector<PixelRect>& out) const {
  out.clear();
  if (dirtyCount_ == 0) return;
  // open_: the rectangles that reached the row above, left to right; a run
  // of this row with the same ends grows one of them, any other starts anew.
  open_.clear();
  for (int32_t row = 0; row < rows_; ++row) {
    const uint8_t* tile = tiles_.data() + static_cast<size_t>(row) * static_cast<size_t>(columns_);
    const int32_t top = row * kTile;
    const int32_t bottom = std::min(top + kTile, height_);
    reaching_.clear();
    size_t candidate = 0;
    for (int32_t column = nextDamaged(tile, 0); column < columns_; column = nextDamaged(tile, column)) {
      const int32_t first = column;
      while (column < columns_ && tile[column] != 0) ++column;
      const int32_t left = first * kTile;
      const int32_t right = std::min(column * kTile, width_);
      while (candidate < open_.size() && out[open_[candidate]].left < left) ++candidate;
      // Both ends must match: a run over pixels 8 to 24 below one over 8 to 32 starts a new
      // rectangle.
      if (candidate < open_.size() && out[open_[candidate]].left == left && out[open_[candidate]].right == right) {
        out[open_[candidate]].bottom = bottom;
        reaching_.push_back(open_[candidate]);
      } else {
        out.push_back({left, top, right, bottom});
        reaching_.push_back(out.size() - 1);
      }
    }
    // Rectangles this row did not extend drop out here, so none grows across a gap.
    open_.swap(reaching_);
  }
}

}  // namespace larkspin
