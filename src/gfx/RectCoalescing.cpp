#include "gfx/RectCoalescing.h"

#include <algorithm>

namespace larkspin {

namespace {

[[nodiscard]] int64_t area(const PixelRect& r) { return int64_t{r.width()} * r.height(); }

// Pixels of the box over a and b that neither covers. Overlapping inputs
// count their shared part once, so merging them is never penalised for it.
[[nodiscard]] int64_t waste(const PixelRect& a, const PixelRect& b) {
  const PixelRect shared = intersection(a, b);
  const int64_t covered = area(a) + area(b) - (shared.empty() ? 0 : area(shared));
  return area(boundingBox(a, b)) - covered;
}

}  // namespace

void coalesceRects(std::vector<PixelRect>& rects, int64_t allowance) {
  std::erase_if(rects, [](const PixelRect& r) { return r.empty(); });
  // Each pass folds every rectangle into the first earlier one it may join;
  // a grown rectangle can reach others, so passes repeat until none merges.
  // The input is usually a few dozen rectangles, so the quadratic scan is
  // cheaper than any index over them.
  bool merged = true;
  while (merged) {
    merged = false;
    size_t kept = 0;
    for (size_t i = 0; i < rects.size(); ++i) {
      const PixelRect candidate = rects[i];
      bool joined = false;
      for (size_t j = 0; j < kept; ++j) {
        if (waste(rects[j], candidate) <= allowance) {
          rects[j] = boundingBox(rects[j], candidate);
          joined = true;
          break;
        }
      }
      if (!joined) rects[kept++] = candidate;
      merged = merged || joined;
    }
    rects.resize(kept);
  }
}

}  // namespace larkspin
