#include "platform/x11/PopupMenu.h"

#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <cairo.h>

#include <algorithm>
#include <memory>
#include <string>

namespace larkspin::x11 {

namespace {

struct CairoDestroyer {
  void operator()(cairo_t* context) const { cairo_destroy(context); }
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using ContextPtr = std::unique_ptr<cairo_t, CairoDestroyer>;
using SurfacePtr = std::unique_ptr<cairo_surface_t, CairoDestroyer>;

constexpr int kItemHeight = 26;
constexpr int kPaddingX = 16;
constexpr int kBorder = 1;
constexpr int kMinWidth = 120;
constexpr double kFontSize = 13.0;

struct Colour {
  double r, g, b;
};
// The skin's night sky: deep plum, a brass edge, cream letters.
constexpr Colour kBackground{0.14, 0.11, 0.23};
constexpr Colour kLit{0.31, 0.24, 0.47};
constexpr Colour kEdge{0.71, 0.60, 0.35};
constexpr Colour kText{0.94, 0.90, 0.81};

void setColour(cairo_t* context, Colour colour) { cairo_set_source_rgb(context, colour.r, colour.g, colour.b); }

void useFont(cairo_t* context) {
  cairo_select_font_face(context, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(context, kFontSize);
}

// The width the labels need, measured on a scratch surface.
[[nodiscard]] int labelsWidth(const std::vector<MenuItem>& items) {
  const SurfacePtr scratch(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1));
  const ContextPtr context(cairo_create(scratch.get()));
  useFont(context.get());
  double widest = 0.0;
  for (const MenuItem& item : items) {
    cairo_text_extents_t extents{};
    cairo_text_extents(context.get(), item.label.c_str(), &extents);
    widest = std::max(widest, extents.x_advance);
  }
  return static_cast<int>(widest + 0.999);
}

}  // namespace

PopupMenu::PopupMenu(const XConnection& connection, ChoiceHandler onChoice)
    : connection_(connection), onChoice_(std::move(onChoice)) {}

void PopupMenu::open(std::span<const MenuItem> items, ScreenPoint at, ScreenRect area) {
  close();
  if (items.empty()) return;
  items_.assign(items.begin(), items.end());
  width_ = std::max(kMinWidth, labelsWidth(items_) + 2 * kPaddingX + 2 * kBorder);
  height_ = static_cast<int>(items_.size()) * kItemHeight + 2 * kBorder;
  const int x = std::clamp(at.x, area.left, std::max(area.left, area.right - width_));
  const int y = std::clamp(at.y, area.top, std::max(area.top, area.bottom - height_));

  Display* display = connection_.display();
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.save_under = True;
  attributes.event_mask =
      ExposureMask | PointerMotionMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask | LeaveWindowMask;
  window_ =
      WindowHandle(display, XCreateWindow(display, connection_.root(), x, y, static_cast<unsigned>(width_),
                                          static_cast<unsigned>(height_), 0, CopyFromParent, InputOutput,
                                          CopyFromParent, CWOverrideRedirect | CWSaveUnder | CWEventMask, &attributes));
  if (!window_) return;
  // Named for what it is, for tools that look at the screen.
  std::string name = "larkspin-menu";
  XClassHint classHint{name.data(), name.data()};
  XSetClassHint(display, window_.get(), &classHint);
  XStoreName(display, window_.get(), name.c_str());
  XMapRaised(display, window_.get());
  XSync(display, False);
  // Every pointer event goes to the menu, wherever it happens, so a click
  // beside it closes it rather than reaching the window below.
  const unsigned pointerEvents = PointerMotionMask | ButtonPressMask | ButtonReleaseMask;
  if (XGrabPointer(display, window_.get(), False, pointerEvents, GrabModeAsync, GrabModeAsync, None, None,
                   CurrentTime) != GrabSuccess) {
    close();
    return;
  }
  XGrabKeyboard(display, window_.get(), False, GrabModeAsync, GrabModeAsync, CurrentTime);
  lit_ = -1;
  XFlush(display);
}

void PopupMenu::close() {
  if (!window_) return;
  Display* display = connection_.display();
  XUngrabPointer(display, CurrentTime);
  XUngrabKeyboard(display, CurrentTime);
  window_.reset();
  XFlush(display);
  items_.clear();
  lit_ = -1;
}

int PopupMenu::itemAt(int x, int y) const {
  if (x < 0 || x >= width_ || y < kBorder || y >= height_ - kBorder) return -1;
  return std::min((y - kBorder) / kItemHeight, static_cast<int>(items_.size()) - 1);
}

void PopupMenu::light(int index) {
  if (index == lit_) return;
  lit_ = index;
  draw();
}

void PopupMenu::choose(int index) {
  const bool chosen = index >= 0 && index < static_cast<int>(items_.size());
  const uint32_t id = chosen ? items_[static_cast<size_t>(index)].id : 0;
  close();
  if (chosen && onChoice_) onChoice_(id);
}

void PopupMenu::onKey(const XKeyEvent& event) {
  XKeyEvent copy = event;
  const KeySym key = XLookupKeysym(&copy, 0);
  const int count = static_cast<int>(items_.size());
  switch (key) {
    case XK_Escape: close(); break;
    case XK_Up: light(lit_ <= 0 ? count - 1 : lit_ - 1); break;
    case XK_Down: light(lit_ < 0 || lit_ >= count - 1 ? 0 : lit_ + 1); break;
    case XK_Return:
    case XK_KP_Enter:
    case XK_space: choose(lit_); break;
    default: break;
  }
}

bool PopupMenu::handle(const XEvent& event) {
  if (!window_ || event.xany.window != window_.get()) return false;
  switch (event.type) {
    case Expose:
      if (event.xexpose.count == 0) draw();
      break;
    case MotionNotify: light(itemAt(event.xmotion.x, event.xmotion.y)); break;
    case LeaveNotify: light(-1); break;
    case ButtonPress:
      // A press beside the menu closes it; on an item the release chooses.
      if (itemAt(event.xbutton.x, event.xbutton.y) < 0) close();
      break;
    case ButtonRelease:
      if (const int index = itemAt(event.xbutton.x, event.xbutton.y); index >= 0) choose(index);
      break;
    case KeyPress: onKey(event.xkey); break;
    default: break;
  }
  return true;
}

void PopupMenu::draw() const {
  if (!window_) return;
  Display* display = connection_.display();
  const int screen = connection_.screen();
  const SurfacePtr surface(
      cairo_xlib_surface_create(display, window_.get(), DefaultVisual(display, screen), width_, height_));
  const ContextPtr context(cairo_create(surface.get()));
  cairo_t* c = context.get();
  setColour(c, kEdge);
  cairo_paint(c);
  setColour(c, kBackground);
  cairo_rectangle(c, kBorder, kBorder, width_ - 2 * kBorder, height_ - 2 * kBorder);
  cairo_fill(c);
  useFont(c);
  cairo_font_extents_t font{};
  cairo_font_extents(c, &font);
  for (size_t i = 0; i < items_.size(); ++i) {
    const double top = kBorder + static_cast<double>(i) * kItemHeight;
    if (static_cast<int>(i) == lit_) {
      setColour(c, kLit);
      cairo_rectangle(c, kBorder, top, width_ - 2 * kBorder, kItemHeight);
      cairo_fill(c);
    }
    setColour(c, kText);
    cairo_move_to(c, kPaddingX, top + (kItemHeight + font.ascent - font.descent) / 2.0);
    cairo_show_text(c, items_[i].label.c_str());
  }
  cairo_surface_flush(surface.get());
  XFlush(display);
}

}  // namespace larkspin::x11
