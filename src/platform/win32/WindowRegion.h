// The window region of the opaque fallback, built from the cover's row runs:
// the first run's rectangle becomes the region, each further one is joined
// to it (RGN_OR). Runs are clipped to the window's size.
#pragma once

#include "platform/RowRuns.h"
#include "platform/win32/Win32Handles.h"

#include <span>

namespace larkspin::win32 {

// Null when no run lies inside the window (the window then keeps its full
// rectangle) or the system refuses a region.
[[nodiscard]] RegionHandle regionFromRuns(std::span<const RowRun> runs, int32_t width, int32_t height);

}  // namespace larkspin::win32
