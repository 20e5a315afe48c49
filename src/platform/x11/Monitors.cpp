/*
 * Finds the area to centre a window on. One overload builds the whole screen's rectangle from the
 * connection, the other turns RandR's monitor list into plain areas, and chooseMonitor picks one
 * without touching X. An absent library, an old RandR or an empty list all end in the whole
 * rectangle.
 */
#include "platform/x11/Monitors.h"

#include "platform/x11/XConnection.h"
#include "platform/x11/XrandrLibrary.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace larkspin::x11 {

namespace {

// Carries the library because XRRFreeMonitors is reached through it; unique_ptr skips the call for
// a null list.
struct MonitorsDeleter {
  const XrandrLibrary* randr = nullptr;
  void operator()(XRRMonitorInfo* monitors) const noexcept { randr->XRRFreeMonitors(monitors); }
};

[[nodiscard]] bool hasMonitorList(Display* display, const XrandrLibrary& randr) {
  int event = 0;
  int error = 0;
  int major = 0;
  int minor = 0;
  // Monitors arrived with RandR 1.5.
  return randr.XRRQueryExtension(display, &event, &error) && randr.XRRQueryVersion(display, &major, &minor) &&
         (major > 1 || (major == 1 && minor >= 5));
}

}  // namespace

ScreenRect chooseMonitor(std::span<const MonitorArea> monitors, ScreenRect whole) {
  if (monitors.empty()) return whole;
  const auto primary = std::find_if(monitors.begin(), monitors.end(), [](const MonitorArea& m) { return m.primary; });
  const ScreenRect chosen = primary != monitors.end() ? primary->area : monitors.front().area;
  // A chosen monitor without size gives the whole screen, even if another in the list has one.
  if (chosen.right <= chosen.left || chosen.bottom <= chosen.top) return whole;
  return chosen;
}

ScreenRect primaryMonitorArea(const XConnection& connection) {
  if (!connection.valid()) return {};
  Display* display = connection.display();
  const ScreenRect whole{0, 0, DisplayWidth(display, connection.screen()), DisplayHeight(display, connection.screen())};
  return primaryMonitorArea(display, connection.root(), whole, XrandrLibrary::system());
}

ScreenRect primaryMonitorArea(Display* display, Window root, ScreenRect whole, const XrandrLibrary* randr) {
  if (randr == nullptr || !hasMonitorList(display, *randr)) return whole;
  int count = 0;
  const std::unique_ptr<XRRMonitorInfo, MonitorsDeleter> listed(
      randr->XRRGetMonitors(display, root, True, &count), MonitorsDeleter{randr});
  std::vector<MonitorArea> monitors;
  for (int i = 0; listed && i < count; ++i) {
    const XRRMonitorInfo& m = listed.get()[i];
    // Right and bottom are exclusive: a 1920-wide monitor at x 1920 spans 1920 to 3840.
    monitors.push_back({{m.x, m.y, m.x + m.width, m.y + m.height}, m.primary != 0});
  }
  return chooseMonitor(monitors, whole);
}

}  // namespace larkspin::x11
