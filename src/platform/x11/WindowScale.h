// Which integer scale the window takes on this X display, and whether the
// display is XWayland. The scale's sources, first that says something wins:
// LARKSPIN_SCALE, then GDK_SCALE (each a whole 1..3), then the Xft.dpi of
// the X resources (the desktop's font DPI, which GNOME, KDE and xrdb set
// for HiDPI screens; turned into a scale by scaleForDpi), else 1.
#pragma once

#include <X11/Xlib.h>

#include <optional>

namespace larkspin::x11 {

// Xft.dpi from the text of the X resource database (RESOURCE_MANAGER), read
// as Xft itself reads it (Xrm's matching, so "Xft.dpi", "Xft*dpi" and
// "*dpi" all count); nothing when it is not set or not a number.
[[nodiscard]] std::optional<double> xftDpi(const char* resources);

// The scale from the sources above; null stands for a source that is not
// set.
[[nodiscard]] int chooseWindowScale(const char* larkspinScale, const char* gdkScale, const char* resources);

// The scale for a window on `display`, from this process's environment and
// the display's resources as they were when it was opened.
[[nodiscard]] int scaleForDisplay(Display* display);

// Whether the X server is XWayland, the X server of a Wayland session: its
// input devices are named xwayland-pointer and so on (device names are
// atoms), and the compositor's window manager makes _XWAYLAND_ALLOW_COMMITS
// (its frame sync); no other server has either atom.
[[nodiscard]] bool isXwayland(Display* display);

}  // namespace larkspin::x11
