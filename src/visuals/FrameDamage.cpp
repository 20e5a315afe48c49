#include "visuals/FrameDamage.h"

#include <algorithm>

namespace larkspin {

void FrameDamage::reset(int32_t width, int32_t height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  columns_ = (width_ + kTile - 1) / kTile;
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
  const PixelRect clipped = intersection(rect, {0, 0, width_, height_});
  if (clipped.empty()) return {};
  return {clipped.left / kTile, clipped.top / kTile, (clipped.right + kTile - 1) / kTile,
          (clipped.bottom + kTile - 1) / kTile};
}

void FrameDamage::addRect(const PixelRect& rect) {
  const PixelRect span = tileSpan(rect);
  for (int32_t row = span.top; row < span.bottom; ++row) {
    uint8_t* tile = tiles_.data() + static_cast<size_t>(row) * static_cast<size_t>(columns_);
    for (int32_t column = span.left; column < span.right; ++column) {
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

void FrameDamage::collectRects(std::vector<PixelRect>& out) const {
  out.clear();
  if (dirtyCount_ == 0) return;
  // Runs of the tile row above that may still grow downwards.
  size_t open = 0;
  for (int32_t row = 0; row < rows_; ++row) {
    const uint8_t* tile = tiles_.data() + static_cast<size_t>(row) * static_cast<size_t>(columns_);
    const int32_t top = row * kTile;
    const int32_t bottom = std::min(top + kTile, height_);
    const size_t rowStart = out.size();
    for (int32_t column = 0; column < columns_;) {
      if (tile[column] == 0) {
        ++column;
        continue;
      }
      const int32_t first = column;
      while (column < columns_ && tile[column] != 0) ++column;
      const PixelRect run{first * kTile, top, std::min(column * kTile, width_), bottom};
      // Join the same run of the row above, if it ended on this row's top.
      const auto above = std::find_if(out.begin() + static_cast<std::ptrdiff_t>(open),
                                      out.begin() + static_cast<std::ptrdiff_t>(rowStart), [&](const PixelRect& r) {
                                        return r.left == run.left && r.right == run.right && r.bottom == top;
                                      });
      if (above != out.begin() + static_cast<std::ptrdiff_t>(rowStart)) {
        above->bottom = bottom;
      } else {
        out.push_back(run);
      }
    }
    // Only runs that reach this row's bottom can grow further.
    open = static_cast<size_t>(std::stable_partition(out.begin(), out.end(),
                                                     [&](const PixelRect& r) { return r.bottom != bottom; }) -
                               out.begin());
  }
}

}  // namespace larkspin
