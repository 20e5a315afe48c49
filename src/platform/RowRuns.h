// The window shape of the opaque fallback: one-row rectangles over the runs
// of a picture's pixels whose alpha is not 0.
#pragma once

#include "platform/PixelTypes.h"

#include <cstdint>
#include <vector>

namespace larkspin {

// Pixels x0 .. x1 - 1 of row y, in client pixels; x1 is excluded.
struct RowRun {
  int32_t x0 = 0;
  int32_t x1 = 0;
  int32_t y = 0;
  friend bool operator==(const RowRun&, const RowRun&) = default;
};

// Scans rows top to bottom and each row left to right. A pixel is opaque
// when its value is above 0x00FFFFFF (its alpha byte is not 0). Each run of
// opaque pixels becomes one RowRun; a run ends at the first transparent
// pixel after it or at the end of its row. An invalid view or a picture with
// no opaque pixel gives no runs (the window then keeps its full rectangle).
[[nodiscard]] std::vector<RowRun> opaqueRowRuns(PixelView picture);

}  // namespace larkspin
