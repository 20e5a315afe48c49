// The monitor the window is centred on.
#include "platform/x11/Monitors.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace larkspin::x11
