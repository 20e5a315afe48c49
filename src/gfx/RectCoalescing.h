// Fewer, larger rectangles for a screen update. Every rectangle sent to a
// display server costs a request, a pass of its damage bookkeeping and a
// blit set-up, which for a few dozen scattered tiles outweighs copying some
// unchanged pixels. Two rectangles become their bounding box when the box
// adds at most `allowance` pixels that neither covered.
#pragma once

#include "gfx/PixelRect.h"

#include <cstdint>
#include <vector>

namespace larkspin {

[[nodiscard]] constexpr PixelRect boundingBox(const PixelRect& a, const PixelRect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

// Merges in place; the result covers every pixel the input covered. Empty
// rectangles are dropped. Allocates nothing once `rects` has its capacity.
void coalesceRects(std::vector<PixelRect>& rects, int64_t allowance);

}  // namespace larkspin
