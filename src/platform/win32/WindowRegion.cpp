/*
 * Turns row runs into one GDI region by joining a one-row rectangle for each run that survives
 * clipping.
 */
#include "platform/win32/WindowRegion.h"

#include <algorithm>

namespace larkspin::win32 {

RegionHandle regionFromRuns(std::span<const RowRun> runs, int32_t width, int32_t height) {
  RegionHandle region;
  for (const RowRun& run : runs) {
    const int32_t x0 = std::clamp(run.x0, 0, width);
    const int32_t x1 = std::clamp(run.x1, 0, width);
    // At width 100, a run from 110 to 120 clamps to 100 and 100 and is skipped.
    if (x1 <= x0 || run.y < 0 || run.y >= height) continue;
    RegionHandle rectangle(CreateRectRgn(x0, run.y, x1, run.y + 1));
    if (!rectangle) return nullptr;
    if (!region) {
      region = std::move(rectangle);
    } else if (CombineRgn(region.get(), region.get(), rectangle.get(), RGN_OR) == ERROR) {
      return nullptr;
    }
  }
  return region;
}

}  // namespace larkspin::win32
