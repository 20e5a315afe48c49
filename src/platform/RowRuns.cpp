/*
 * Turns a picture into horizontal spans of non-transparent pixels, one row at a time.
 * opaqueRowRuns slices each row out of the view, and appendRowRuns adds its spans to the common
 * list.
 */
#include "platform/RowRuns.h"

namespace larkspin {

namespace {

[[nodiscard]] bool isOpaque(uint32_t pixel) { return pixel > 0x00FFFFFFu; }

// Alphas 0, 255, 9, 0, 255 in row 4 append {1, 3, 4} and {4, 5, 4}.
void appendRowRuns(std::span<const uint32_t> row, int32_t y, std::vector<RowRun>& runs) {
  const auto width = static_cast<int32_t>(row.size());
  int32_t x = 0;
  while (x < width) {
    while (x < width && !isOpaque(row[static_cast<size_t>(x)])) ++x;
    const int32_t start = x;
    while (x < width && isOpaque(row[static_cast<size_t>(x)])) ++x;
    if (x > start) runs.push_back({start, x, y});
  }
}

}  // namespace

std::vector<RowRun> opaqueRowRuns(PixelView picture) {
  std::vector<RowRun> runs;
  if (!picture.valid()) return runs;
  const auto width = static_cast<size_t>(picture.width);
  for (int32_t y = 0; y < picture.height; ++y) {
    appendRowRuns(picture.pixels.subspan(static_cast<size_t>(y) * width, width), y, runs);
  }
  return runs;
}

}  // namespace larkspin
