// The X11 window's scale: where it comes from, and in which order.
#include <gtest/gtest.h>

// Last: Xlib's macros (None, Bool, ...) would break gtest's headers.
#include "platform/x11/WindowScale.h"

namespace larkspin::x11 {
namespace {

TEST(WindowScale, TheFirstSourceThatSaysSomethingWins) {
  const struct {
    const char* larkspin;
    const char* gdk;
    const char* resources;
    int scale;
  } cases[] = {
      {nullptr, nullptr, nullptr, 1},
      {"2", nullptr, nullptr, 2},
      {"2", "3", "Xft.dpi:\t288\n", 2},
      {nullptr, "3", "Xft.dpi:\t96\n", 3},
      {nullptr, "1", "Xft.dpi:\t192\n", 1},     // an explicit 1 is an answer
      {"many", "3", nullptr, 3},                // not a scale: the next source
      {"0", nullptr, "Xft.dpi:\t192\n", 2},
      {"4", nullptr, nullptr, 1},
      {nullptr, nullptr, "Xft.dpi:\t192\n", 2},
      {nullptr, nullptr, "Xft.dpi: 288", 3},
      {nullptr, nullptr, "Xft.dpi:\t144\n", 1},  // 150 %: a doubled window would be far too large
      {nullptr, nullptr, "Xft.dpi:\t168\n", 2},
      {nullptr, nullptr, "Xcursor.size:\t48\nXft.antialias:\t1\n", 1},
      {nullptr, nullptr, "Xft.dpi:\tlots\n", 1},
      {nullptr, nullptr, "", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(chooseWindowScale(c.larkspin, c.gdk, c.resources), c.scale)
        << (c.larkspin ? c.larkspin : "-") << " " << (c.gdk ? c.gdk : "-") << " " << (c.resources ? c.resources : "-");
  }
}

TEST(WindowScale, XftDpiIsReadAsXftReadsIt) {
  EXPECT_EQ(xftDpi("Xft.dpi:\t192\n"), 192.0);
  EXPECT_EQ(xftDpi("Xft.hinting:\t1\nXft.dpi:\t120.5\n"), 120.5);
  EXPECT_EQ(xftDpi("*dpi:\t192\n"), 192.0) << "a wildcard that matches counts";
  EXPECT_EQ(xftDpi("Xterm.dpi:\t192\n"), std::nullopt);
  EXPECT_EQ(xftDpi(nullptr), std::nullopt);
}

}  // namespace
}  // namespace larkspin::x11
