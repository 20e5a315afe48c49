// The monitor the window is centred on: the primary one of RandR's monitor
// list (or its first, when none is marked primary), which on a desktop of
// several monitors is not the whole root window.
#pragma once

#include "platform/PixelTypes.h"

#include <span>

namespace larkspin::x11 {

class XConnection;

struct MonitorArea {
  ScreenRect area;
  bool primary = false;
};

// The primary monitor's area, else the first monitor's; `whole` when there
// is no monitor or the chosen one has no size.
[[nodiscard]] ScreenRect chooseMonitor(std::span<const MonitorArea> monitors, ScreenRect whole);

// The primary monitor's area in root-window pixels; the whole root window
// when RandR knows no monitor; all zero without a display.
[[nodiscard]] ScreenRect primaryMonitorArea(const XConnection& connection);

}  // namespace larkspin::x11
