// The monitor the window is centred on: the primary one of RandR's monitor
// list (or its first, when none is marked primary), which on a desktop of
// several monitors is not the whole root window. RandR's library is loaded
// on demand (XrandrLibrary); without it the screen is one monitor.
#pragma once

#include "platform/PixelTypes.h"

#include <X11/Xlib.h>

#include <span>

namespace larkspin::x11 {

class XConnection;
class XrandrLibrary;

struct MonitorArea {
  ScreenRect area;
  bool primary = false;
};

// The primary monitor's area, else the first monitor's; `whole` when there
// is no monitor or the chosen one has no size.
[[nodiscard]] ScreenRect chooseMonitor(std::span<const MonitorArea> monitors, ScreenRect whole);

// The primary monitor's area in root-window pixels; the whole root window
// when RandR knows no monitor or its library is missing; all zero without a
// display.
[[nodiscard]] ScreenRect primaryMonitorArea(const XConnection& connection);

// The same on `display` through `randr`; `whole` (the root window's area)
// when randr is null, without asking the display anything.
[[nodiscard]] ScreenRect primaryMonitorArea(Display* display, Window root, ScreenRect whole,
                                            const XrandrLibrary* randr);

}  // namespace larkspin::x11
