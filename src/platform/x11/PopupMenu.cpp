/*
 * Runs a menu in a window of its own, from opening to choice. open() makes the picture, then the
 * window, then takes the grabs; handle() turns the events that follow into a new lit item, a
 * choice or a close. picture_ exists whenever window_ does, so the code behind handle()'s window
 * test uses it unchecked. The picture works in unscaled pixels, the window and its events in
 * pixels scale_ times finer.
 */
#include "platform/x11/PopupMenu.h"

#include "platform/DisplayScale.h"
#include "platform/RowRuns.h"
#include "platform/x11/WindowSetup.h"
#include "platform/x11/WindowShape.h"

#include <X11/Xatom.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

#include <algorithm>
#include <string>
#include <vector>

namespace larkspin::x11 {

PopupMenu::PopupMenu(const XConnection& connection, int scale, ChoiceHandler onChoice)
    : connection_(connection), scale_(std::max(1, scale)), onChoice_(std::move(onChoice)) {}

void PopupMenu::open(std::span<const MenuItem> items, ScreenPoint at, ScreenRect area, const BitmapFont* font) {
  // Closing first releases the old menu's grabs and window, so an empty item list just closes what
  // was open.
  close();
  if (items.empty()) return;
  picture_ = std::make_unique<MenuPicture>(items, font);
  lit_ = MenuPicture::kNone;
  picture_->draw(lit_);
  const int32_t width = picture_->width() * scale_;
  const int32_t height = picture_->height() * scale_;
  // The inner max keeps clamp's upper bound from falling below its lower one: a menu larger than
  // the area starts at its left or top edge. In an area from 0 to 1920, a 200-wide menu asked for
  // at 1850 opens at 1720.
  const ScreenPoint topLeft{std::clamp(at.x, area.left, std::max(area.left, area.right - width)),
                            std::clamp(at.y, area.top, std::max(area.top, area.bottom - height))};
  if (!createWindow(topLeft)) {
    close();
    return;
  }
  Display* display = connection_.display();
  // Must come before the grab, which the server refuses for a window that is not viewable.
  // Override-redirect lets the map take effect without the window manager.
  XMapRaised(display, window_.get());
  XSync(display, False);
  // Every pointer event goes to the menu, wherever it happens, so a click
  // beside it closes it rather than reaching the window below.
  const unsigned pointerEvents = PointerMotionMask | ButtonPressMask | ButtonReleaseMask;
  // With owner_events False, events are reported against the menu's window even when the pointer
  // is elsewhere, so handle() accepts them and their coordinates may lie outside the window.
  if (XGrabPointer(display, window_.get(), False, pointerEvents, GrabModeAsync, GrabModeAsync, None, None,
                   CurrentTime) != GrabSuccess) {
    close();
    return;
  }
  // The result is not checked: without the keyboard the menu can still be used with the pointer.
  XGrabKeyboard(display, window_.get(), False, GrabModeAsync, GrabModeAsync, CurrentTime);
  XFlush(display);
}

bool PopupMenu::createWindow(ScreenPoint topLeft) {
  Display* display = connection_.display();
  const VisualChoice visual = findOpaqueVisual(display, connection_.screen());
  if (!visual.found()) return false;
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.save_under = True;
  // No background, so the server does not paint one before draw() answers the Expose.
  attributes.background_pixmap = None;
  // Needed when the window's depth differs from the root's: the default border is copied from the
  // parent and would fail with BadMatch.
  attributes.border_pixel = 0;
  attributes.event_mask =
      ExposureMask | PointerMotionMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask | LeaveWindowMask;
  unsigned long mask = CWOverrideRedirect | CWSaveUnder | CWBackPixmap | CWBorderPixel | CWEventMask;
  // A window whose visual is not its parent's needs a colormap made for that visual; the inherited
  // one would be a BadMatch.
  if (visual.visual != DefaultVisual(display, connection_.screen())) {
    colormap_ = ColormapHandle(display, XCreateColormap(display, connection_.root(), visual.visual, AllocNone));
    attributes.colormap = colormap_.get();
    mask |= CWColormap;
  }
  window_ = WindowHandle(display, XCreateWindow(display, connection_.root(), topLeft.x, topLeft.y,
                                                static_cast<unsigned>(picture_->width() * scale_),
                                                static_cast<unsigned>(picture_->height() * scale_), 0, visual.depth,
                                                InputOutput, visual.visual, mask, &attributes));
  if (!window_) return false;
  visual_ = visual.visual;
  depth_ = visual.depth;
  gc_ = GcHandle(display, XCreateGC(display, window_.get(), 0, nullptr));
  // Named and typed for what it is: tools that look at the screen find it
  // by its class, compositors give it a menu's shadow and animation.
  std::string name = "larkspin-menu";
  XClassHint classHint{name.data(), name.data()};
  XSetClassHint(display, window_.get(), &classHint);
  XStoreName(display, window_.get(), name.c_str());
  // Xlib takes format 32 property data as an array of long, even where long has 64 bits.
  const auto type = static_cast<long>(connection_.atoms().netWmWindowTypePopupMenu);
  XChangeProperty(display, window_.get(), connection_.atoms().netWmWindowType, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&type), 1);
  // The rounded corners' cut pixels are left out of the window.
  const std::vector<RowRun> runs = scaledRuns(opaqueRowRuns(picture_->pixels()), scale_);
  setWindowShape(display, window_.get(), ShapeBounding, runs, picture_->width() * scale_,
                 picture_->height() * scale_);
  return true;
}

// May be called with nothing open. The window goes before the colormap it uses, and the flush
// sends the ungrabs at once rather than with some later request.
void PopupMenu::close() {
  if (window_) {
    Display* display = connection_.display();
    XUngrabPointer(display, CurrentTime);
    XUngrabKeyboard(display, CurrentTime);
    gc_.reset();
    window_.reset();
    colormap_.reset();
    XFlush(display);
  }
  picture_.reset();
  enlarged_.clear();
  lit_ = MenuPicture::kNone;
}

void PopupMenu::light(int index) {
  // Pointer motion within one item ends here and costs no redraw.
  if (index == lit_) return;
  lit_ = index;
  draw();
}

void PopupMenu::choose(int index) {
  const bool chosen = picture_ && index >= 0 && static_cast<size_t>(index) < picture_->itemCount();
  // The id is read before close() destroys the picture. The handler runs last, with the grabs
  // released, so it can open another menu.
  const uint32_t id = chosen ? picture_->itemId(static_cast<size_t>(index)) : 0;
  close();
  if (chosen && onChoice_) onChoice_(id);
}

void PopupMenu::onKey(const XKeyEvent& event) {
  XKeyEvent copy = event;
  // Index 0 is the key's unshifted symbol, so Shift does not change what a key does here. The copy
  // is there because XLookupKeysym takes a non-const event.
  const KeySym key = XLookupKeysym(&copy, 0);
  const int count = static_cast<int>(picture_->itemCount());
  switch (key) {
    case XK_Escape: close(); break;
    // Both arrows wrap round: with three items, Up from 0 lights 2 and Down from 2 lights 0. With
    // a negative lit_, Up starts at the last item and Down at the first.
    case XK_Up: light(lit_ <= 0 ? count - 1 : lit_ - 1); break;
    case XK_Down: light(lit_ < 0 || lit_ >= count - 1 ? 0 : lit_ + 1); break;
    case XK_Return:
    case XK_KP_Enter:
    case XK_space: choose(lit_); break;
    default: break;
  }
}

int PopupMenu::itemAt(int x, int y) const {
  return picture_->itemAt(unscaledCoordinate(x, scale_), unscaledCoordinate(y, scale_));
}

// While the menu is open, each event on its window counts as handled, even of a type the switch
// ignores.
bool PopupMenu::handle(const XEvent& event) {
  if (!window_ || event.xany.window != window_.get()) return false;
  switch (event.type) {
    case Expose:
      // A nonzero count means more Expose events follow; the whole picture is drawn once, at the
      // last.
      if (event.xexpose.count == 0) draw();
      break;
    case MotionNotify: light(itemAt(event.xmotion.x, event.xmotion.y)); break;
    case LeaveNotify: light(MenuPicture::kNone); break;
    case ButtonPress:
      // A press beside the menu closes it; on an item the release chooses.
      if (itemAt(event.xbutton.x, event.xbutton.y) == MenuPicture::kNone) close();
      break;
    case ButtonRelease:
      // A release on no item is ignored, so a button held since before the menu opened can be let
      // go without closing it.
      if (const int index = itemAt(event.xbutton.x, event.xbutton.y); index != MenuPicture::kNone) {
        choose(index);
      }
      break;
    case KeyPress: onKey(event.xkey); break;
    default: break;
  }
  return true;
}

void PopupMenu::draw() {
  if (!window_) return;
  picture_->draw(lit_);
  PixelView pixels = picture_->pixels();
  if (scale_ > 1) {
    // Scale 2 needs four times the pixels, each one becoming a 2 by 2 block.
    enlarged_.resize(pixels.pixels.size() * static_cast<size_t>(scale_ * scale_));
    enlargePixels(pixels, {0, 0, pixels.width, pixels.height}, scale_, enlarged_, pixels.width * scale_);
    pixels = {enlarged_, pixels.width * scale_, pixels.height * scale_};
  }
  Display* display = connection_.display();
  // The image borrows the pixels, which XPutImage only reads.
  ImagePtr image(XCreateImage(display, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                              reinterpret_cast<char*>(const_cast<uint32_t*>(pixels.pixels.data())),
                              static_cast<unsigned>(pixels.width), static_cast<unsigned>(pixels.height), 32,
                              pixels.width * 4));
  // The buffer holds one 32-bit value per pixel, so an image of another pixel size cannot describe
  // it and nothing is put.
  if (!image || image->bits_per_pixel != 32) return;
  image->byte_order = LSBFirst;
  XPutImage(display, window_.get(), gc_.get(), image.get(), 0, 0, 0, 0, static_cast<unsigned>(pixels.width),
            static_cast<unsigned>(pixels.height));
  XFlush(display);
}

}  // namespace larkspin::x11
