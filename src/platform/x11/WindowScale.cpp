/*
 * Picks the window's integer scale from two environment variables and the display's X resources,
 * and detects XWayland by its atoms. scaleForDisplay() gathers the raw texts and
 * chooseWindowScale() ranks them, so the ranking itself needs no display.
 */
#include "platform/x11/WindowScale.h"

#include "platform/DisplayScale.h"

#include <X11/Xresource.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace larkspin::x11 {

namespace {

// XrmDatabase is itself a pointer type, so the smart pointer below is declared on what it points
// to.
struct DatabaseCloser {
  void operator()(XrmDatabase database) const { XrmDestroyDatabase(database); }
};
using DatabasePtr = std::unique_ptr<std::remove_pointer_t<XrmDatabase>, DatabaseCloser>;

[[nodiscard]] std::optional<int> explicitScale(const char* text) {
  if (text == nullptr) return std::nullopt;
  return parseScale(text);
}

}  // namespace

std::optional<double> xftDpi(const char* resources) {
  if (resources == nullptr) return std::nullopt;
  XrmInitialize();
  const DatabasePtr database(XrmGetStringDatabase(resources));
  if (!database) return std::nullopt;
  char* type = nullptr;
  XrmValue value{};
  if (!XrmGetResource(database.get(), "Xft.dpi", "Xft.Dpi", &type, &value) || value.addr == nullptr) {
    return std::nullopt;
  }
  // Copied while the database still owns the text. A stored "96" has size 3 and yields two
  // characters.
  const std::string text(value.addr, value.size > 0 ? value.size - 1 : 0);  // the size counts the NUL
  char* end = nullptr;
  const double dpi = std::strtod(text.c_str(), &end);
  // No digits were read. Text after a number is ignored: "96 dpi" gives 96.
  if (end == text.c_str()) return std::nullopt;
  return dpi;
}

int chooseWindowScale(const char* larkspinScale, const char* gdkScale, const char* resources) {
  if (const auto scale = explicitScale(larkspinScale)) return *scale;
  if (const auto scale = explicitScale(gdkScale)) return *scale;
  if (const auto dpi = xftDpi(resources)) return scaleForDpi(*dpi);
  return 1;
}

int scaleForDisplay(Display* display) {
  return chooseWindowScale(std::getenv("LARKSPIN_SCALE"), std::getenv("GDK_SCALE"),
                           display != nullptr ? XResourceManagerString(display) : nullptr);
}

bool isXwayland(Display* display) {
  if (display == nullptr) return false;
  // Either name, in case a window manager has not made the first yet.
  return XInternAtom(display, "_XWAYLAND_ALLOW_COMMITS", True) != None ||
         XInternAtom(display, "xwayland-pointer", True) != None;
}

}  // namespace larkspin::x11
