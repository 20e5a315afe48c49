/*
 * Chooses visuals with a known pixel layout and creates the main window, still unmapped, with the
 * properties a window manager reads when it is mapped. The caller picks a visual with
 * findArgbVisual() or findOpaqueVisual(), checks that it was found and hands it to
 * createMainWindow(), which creates the window and then fills in identity, hints and icon.
 * setInitialState() is also open to callers, to change the start state before a later mapping.
 */
#include "platform/x11/WindowSetup.h"

#include <X11/Xatom.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

namespace larkspin::x11 {

namespace {

constexpr unsigned long kInputMask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                                     PointerMotionMask | EnterWindowMask | LeaveWindowMask | ExposureMask |
                                     StructureNotifyMask | VisibilityChangeMask |
                                     PropertyChangeMask | FocusChangeMask;

// Red, green and blue in the low three bytes, so 0xRRGGBB values can be used as pixels without
// conversion.
[[nodiscard]] bool usualMasks(const XVisualInfo& info) {
  return info.red_mask == 0xFF0000 && info.green_mask == 0x00FF00 && info.blue_mask == 0x0000FF;
}

// Format 8 counts bytes, and the terminating NUL is not part of the property.
void setUtf8Property(const XConnection& connection, Window window, Atom property, const std::string& text) {
  XChangeProperty(connection.display(), window, property, connection.atoms().utf8String, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
}

// Xlib takes format 32 data as an array of C longs, even where a long has 64 bits, and sends 32
// bits of each. An array of uint32_t would be misread there. The type is a parameter because atoms
// and Motif hints go through here too.
void setCardinals(const XConnection& connection, Window window, Atom property, Atom type,
                  const std::vector<long>& values) {
  XChangeProperty(connection.display(), window, property, type, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
}

// _NET_WM_ICON: for each picture its width, height and then its pixels as
// straight 0xAARRGGBB values, one per long.
[[nodiscard]] std::vector<long> iconProperty(const std::vector<Surface>& icons) {
  // A 16 x 16 picture takes 2 + 256 = 258 values; the next one follows directly, found by the
  // width and height in front.
  std::vector<long> values;
  for (const Surface& icon : icons) {
    values.push_back(icon.width());
    values.push_back(icon.height());
    for (const uint32_t pixel : icon.pixels()) values.push_back(static_cast<long>(pixel));
  }
  return values;
}

// ICCCM's resource name: RESOURCE_NAME, else the program's file name.
[[nodiscard]] std::string resourceName() {
  // An empty variable counts as unset.
  if (const char* name = getenv("RESOURCE_NAME"); name != nullptr && *name != '\0') return name;
  const std::string program = program_invocation_short_name;
  return program.empty() ? std::string("larkspin") : program;
}

void setIdentity(const XConnection& connection, Window window, const WindowSpec& spec) {
  Display* display = connection.display();
  XStoreName(display, window, spec.title.c_str());
  XSetIconName(display, window, spec.title.c_str());
  // The title is set twice: XStoreName and XSetIconName serve older window managers, while these
  // properties state that the text is UTF-8.
  setUtf8Property(connection, window, connection.atoms().netWmName, spec.title);
  setUtf8Property(connection, window, connection.atoms().netWmIconName, spec.title);
  // XClassHint wants writable char pointers, so both names are local copies that live until
  // XSetClassHint has run.
  std::string name = resourceName();
  std::string className = spec.className;
  XClassHint classHint{};
  classHint.res_name = name.data();
  classHint.res_class = className.data();
  XSetClassHint(display, window, &classHint);
  setCardinals(connection, window, connection.atoms().netWmPid, XA_CARDINAL, {static_cast<long>(getpid())});
}

void setManagerHints(const XConnection& connection, Window window, const WindowSpec& spec) {
  Display* display = connection.display();
  // A fixed size the window manager keeps, and our own position.
  XSizeHints size{};
  size.flags = USPosition | PMinSize | PMaxSize;
  // Equal minimum and maximum sizes are what make the window fixed; a program that resizes it must
  // update these hints as well.
  size.min_width = size.max_width = spec.width;
  size.min_height = size.max_height = spec.height;
  XSetWMNormalHints(display, window, &size);
  setInitialState(display, window, false);
  // No frame, no title bar: Motif hints with decorations 0.
  setCardinals(connection, window, connection.atoms().motifWmHints, connection.atoms().motifWmHints,
               {2 /* MWM_HINTS_DECORATIONS */, 0, 0, 0, 0});
  setCardinals(connection, window, connection.atoms().netWmWindowType, XA_ATOM,
               {static_cast<long>(connection.atoms().netWmWindowTypeNormal)});
  // Listing a protocol is a promise to answer it. With the first, closing sends a message instead
  // of cutting the connection; the second needs each ping sent back to the root window.
  std::array<Atom, 2> protocols{connection.atoms().wmDeleteWindow, connection.atoms().netWmPing};
  XSetWMProtocols(display, window, protocols.data(), static_cast<int>(protocols.size()));
}

}  // namespace

VisualChoice findArgbVisual(Display* display, int screen) {
  XVisualInfo info{};
  // XVisualInfo has no alpha mask. Depth 32 with the colours in the low 24 bits leaves the top
  // byte for it.
  if (!XMatchVisualInfo(display, screen, 32, TrueColor, &info) || !usualMasks(info)) return {};
  return {info.visual, 32};
}

VisualChoice findOpaqueVisual(Display* display, int screen) {
  Visual* standard = DefaultVisual(display, screen);
  XVisualInfo pattern{};
  pattern.visualid = XVisualIDFromVisual(standard);
  int count = 0;
  const XMemory<XVisualInfo> found(XGetVisualInfo(display, VisualIDMask, &pattern, &count));
  // The screen's default is preferred because createMainWindow() then needs no colormap of its
  // own.
  if (count > 0 && found->depth == 24 && found->c_class == TrueColor && usualMasks(*found)) return {standard, 24};
  XVisualInfo info{};
  if (!XMatchVisualInfo(display, screen, 24, TrueColor, &info) || !usualMasks(info)) return {};
  return {info.visual, 24};
}

MainWindow createMainWindow(const XConnection& connection, const VisualChoice& visual, const WindowSpec& spec,
                            const std::vector<Surface>& icons) {
  Display* display = connection.display();
  MainWindow result;
  XSetWindowAttributes attributes{};
  // With no background the server paints nothing before the first drawing, so no blank rectangle
  // flashes up.
  attributes.background_pixmap = None;
  attributes.border_pixel = 0;
  attributes.event_mask = kInputMask;
  unsigned long mask = CWBackPixmap | CWBorderPixel | CWEventMask;
  // A window with a visual other than its parent's needs a matching colormap, and a border pixel
  // if the depth differs too, or the server answers BadMatch. The colormap travels in the result
  // because the window goes on using it.
  if (visual.visual != DefaultVisual(display, connection.screen())) {
    result.colormap = ColormapHandle(display, XCreateColormap(display, connection.root(), visual.visual, AllocNone));
    attributes.colormap = result.colormap.get();
    mask |= CWColormap;
  }
  const ErrorTrap trap(display);
  result.window = WindowHandle(
      display, XCreateWindow(display, connection.root(), 0, 0, static_cast<unsigned>(spec.width),
                             static_cast<unsigned>(spec.height), 0, visual.depth, InputOutput, visual.visual, mask,
                             &attributes));
  // XCreateWindow returns an id without waiting for the server, so a nonzero id proves nothing;
  // the trap reports a refusal.
  if (trap.failed() || !result.window) return {};
  setIdentity(connection, result.window.get(), spec);
  setManagerHints(connection, result.window.get(), spec);
  if (!icons.empty()) {
    setCardinals(connection, result.window.get(), connection.atoms().netWmIcon, XA_CARDINAL, iconProperty(icons));
  }
  return result;
}

void setInitialState(Display* display, Window window, bool iconic) {
  XWMHints hints{};
  // XSetWMHints replaces the whole property, so the input hint is repeated here; without it a
  // change of state would drop the request for keyboard focus.
  hints.flags = InputHint | StateHint;
  hints.input = True;
  hints.initial_state = iconic ? IconicState : NormalState;
  XSetWMHints(display, window, &hints);
}

}  // namespace larkspin::x11
