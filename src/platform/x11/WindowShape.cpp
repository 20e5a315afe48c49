/*
 * Turns rows of pixels into a window's shape through the X Shape extension.
 */
#include "platform/x11/WindowShape.h"

#include <X11/extensions/shape.h>

#include <algorithm>
#include <vector>

namespace larkspin::x11 {

void setWindowShape(Display* display, Window window, int kind, std::span<const RowRun> runs, int32_t width,
                    int32_t height) {
  int event = 0;
  int error = 0;
  if (!XShapeQueryExtension(display, &event, &error)) return;
  std::vector<XRectangle> rectangles;
  rectangles.reserve(runs.size());
  for (const RowRun& run : runs) {
    // Runs are half-open and cut to the window: at width 100, 90 to 120 becomes 90 to 100, a
    // rectangle 10 wide.
    const int32_t x0 = std::clamp(run.x0, 0, width);
    const int32_t x1 = std::clamp(run.x1, 0, width);
    if (x1 <= x0 || run.y < 0 || run.y >= height) continue;
    rectangles.push_back({static_cast<short>(x0), static_cast<short>(run.y), static_cast<unsigned short>(x1 - x0), 1});
  }
  if (rectangles.empty()) {
    // None removes the shape, so the window is a full rectangle again; an empty rectangle list
    // would leave no area at all.
    XShapeCombineMask(display, window, kind, 0, 0, None, ShapeSet);
  } else {
    XShapeCombineRectangles(display, window, kind, 0, 0, rectangles.data(), static_cast<int>(rectangles.size()),
                            ShapeSet, Unsorted);
  }
}

}  // namespace larkspin::x11
