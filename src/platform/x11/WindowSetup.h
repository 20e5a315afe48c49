// Making the main window: the visual it is drawn with and the properties
// that tell the window manager what it is (name, class, icon, no frame, a
// fixed size, the close protocol).
#pragma once

#include "gfx/Surface.h"
#include "platform/Platform.h"
#include "platform/x11/XConnection.h"

#include <vector>

namespace larkspin::x11 {

struct VisualChoice {
  Visual* visual = nullptr;
  int depth = 0;
  [[nodiscard]] bool found() const { return visual != nullptr; }
};

// A 32-bit visual with an alpha channel (for a composited, layered window),
// or none.
[[nodiscard]] VisualChoice findArgbVisual(Display* display, int screen);
// A 24-bit true-colour visual with the usual masks (the screen's default when
// it is one), or none.
[[nodiscard]] VisualChoice findOpaqueVisual(Display* display, int screen);

struct MainWindow {
  WindowHandle window;
  ColormapHandle colormap;  // empty when the default colormap fits
};

// Creates the unmapped window at (0, 0) with every property set. An empty
// MainWindow when the server refuses.
[[nodiscard]] MainWindow createMainWindow(const XConnection& connection, const VisualChoice& visual,
                                          const WindowSpec& spec, const std::vector<Surface>& icons);

// The state the window manager gives the window when it is next mapped.
void setInitialState(Display* display, Window window, bool iconic);

}  // namespace larkspin::x11
