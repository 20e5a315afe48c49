// A window's shape (what it shows, or where it takes input) from the row
// runs of a picture, through the SHAPE extension. Shared by the main window
// and the pop-up menu.
#pragma once

#include "platform/RowRuns.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <span>

namespace larkspin::x11 {

// Sets `kind` (ShapeBounding or ShapeInput) of a window of width x height
// pixels to the union of the runs, each clipped to the window; no runs give
// the full rectangle back. Nothing without the extension.
void setWindowShape(Display* display, Window window, int kind, std::span<const RowRun> runs, int32_t width,
                    int32_t height);

}  // namespace larkspin::x11
