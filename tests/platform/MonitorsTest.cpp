// The monitor the window is centred on.
//
// GoogleTest comes before Xlib, whose macros (None, Bool) would rename its
// own names.
#include <gtest/gtest.h>

#include "platform/x11/Monitors.h"
#include "platform/x11/XrandrLibrary.h"

#include <vector>

namespace larkspin::x11 {
namespace {

TEST(Monitors, ThePrimaryWinsElseTheFirstElseTheWholeScreen) {
  const ScreenRect whole{0, 0, 3200, 1200};
  const ScreenRect left{0, 0, 1280, 1024};
  const ScreenRect right{1280, 0, 3200, 1200};
  struct Case {
    const char* what;
    std::vector<MonitorArea> monitors;
    ScreenRect expected;
  };
  const Case cases[] = {
      {"no monitors", {}, whole},
      {"the primary on the right", {{left, false}, {right, true}}, right},
      {"none marked primary", {{left, false}, {right, false}}, left},
      {"a primary of no size", {{{10, 10, 10, 500}, true}, {right, false}}, whole},
  };
  for (const Case& c : cases) EXPECT_EQ(chooseMonitor(c.monitors, whole), c.expected) << c.what;
}

// RandR's library is loaded when first needed; without it the screen is one
// monitor, and the display is not asked (there is none here).
TEST(Monitors, WithoutRandrsLibraryTheScreenIsOneMonitor) {
  EXPECT_EQ(XrandrLibrary::load("libXrandr-not-here.so.2"), nullptr);
  const ScreenRect whole{0, 0, 1280, 1024};
  EXPECT_EQ(primaryMonitorArea(nullptr, None, whole, nullptr), whole);

  const XrandrLibrary* system = XrandrLibrary::system();
  ASSERT_NE(system, nullptr) << XrandrLibrary::kSystemFileName << " is a build dependency";
  EXPECT_NE(system->XRRGetMonitors, nullptr);
  EXPECT_NE(system->XRRFreeMonitors, nullptr);
  EXPECT_EQ(XrandrLibrary::system(), system) << "loaded once";
}

}  // namespace
}  // namespace larkspin::x11
