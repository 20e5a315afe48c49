/*
 * Keeps one small window docked in the desktop's tray and paints a scaled picture in it. add()
 * records the wish and the tip, then dock() makes the window and asks the tray manager to take it;
 * the answer comes later through handle(), as a ReparentNotify that sets docked_. The size comes
 * the same way: ConfigureNotify sets width_, height_ and side_, which draw() and
 * layOverBackground() work from. wanted_ outlives the window, so a tray manager that announces
 * itself later gets a fresh one. The event loop must therefore pass handle() the root window's
 * client messages too.
 */
#include "platform/x11/TrayIcon.h"

#include "platform/Messages.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <array>

namespace larkspin::x11 {

namespace {

constexpr long kRequestDock = 0;  // SYSTEM_TRAY_REQUEST_DOCK
// The icon slot of most trays, and the smallest picture worth showing, at
// scale 1.
constexpr int kUsualSide = 22;
constexpr int kSmallestSide = 16;
constexpr long kXembedMapped = 1;

// The visual the tray manager asks icons to use, when it names one.
[[nodiscard]] VisualID trayVisualId(const XConnection& connection, Window manager) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* raw = nullptr;
  if (XGetWindowProperty(connection.display(), manager, connection.atoms().trayVisual, 0, 1, False, XA_VISUALID,
                         &type, &format, &count, &after, &raw) != Success) {
    return 0;
  }
  // Owned before the checks, so the early return below frees Xlib's buffer as well.
  const XMemory<unsigned char> data(raw);
  if (type != XA_VISUALID || format != 32 || count != 1 || !data) return 0;
  // Xlib hands over 32-bit property items as C longs, whatever the size of a long, hence the read
  // through that type. The 0 returned in the other cases matches no visual, so createWindow()
  // falls back to the screen's default.
  return static_cast<VisualID>(*reinterpret_cast<const long*>(data.get()));
}

// The result points into `holder`, which must stay alive as long as the result is used. Null when
// no visual has the id.
[[nodiscard]] XVisualInfo* findVisual(Display* display, VisualID id, XMemory<XVisualInfo>& holder) {
  XVisualInfo pattern{};
  pattern.visualid = id;
  int count = 0;
  holder.reset(XGetVisualInfo(display, VisualIDMask, &pattern, &count));
  return count > 0 ? holder.get() : nullptr;
}

// Where a tray without alpha shows nothing that can be read back.
constexpr uint32_t kStandInBackground = 0x808080;

// A premultiplied picture pixel laid over an opaque background pixel.
[[nodiscard]] uint32_t over(uint32_t pixel, uint32_t background) {
  // Per channel: picture + background * (255 - alpha) / 255. With alpha 128, a channel of 64 over
  // 128 gives 64 + 63 = 127. The clamp matters only for a colour larger than its alpha, which
  // would otherwise spill into the next channel. The result's top byte stays 0.
  const uint32_t a = pixel >> 24;
  uint32_t out = 0;
  for (uint32_t shift = 0; shift < 24; shift += 8) {
    const uint32_t c = (pixel >> shift) & 0xFF;
    const uint32_t b = (background >> shift) & 0xFF;
    out |= std::min<uint32_t>(255, c + b * (255 - a) / 255) << shift;
  }
  return out;
}

// An image that Xlib made and owns, pixels included.
struct ImageDestroyer {
  // XDestroyImage frees the pixels along with the structure. That suits what XGetImage returns,
  // but not an image laid around a vector's memory, as in draw().
  void operator()(XImage* image) const {
    if (image != nullptr) XDestroyImage(image);
  }
};
using OwnedImagePtr = std::unique_ptr<XImage, ImageDestroyer>;

// Scales each colour by its alpha, rounding down: 0x80FF0000 becomes 0x80800000. No colour can end
// up larger than the alpha, which over() counts on.
[[nodiscard]] uint32_t premultipliedPixel(uint32_t pixel) {
  const uint32_t a = pixel >> 24;
  uint32_t out = a << 24;
  for (uint32_t shift = 0; shift < 24; shift += 8) out |= ((((pixel >> shift) & 0xFF) * a) / 255) << shift;
  return out;
}

// The picture (straight alpha) at side x side, premultiplied. Each pixel is
// the mean of the source pixels it covers, so a picture made smaller keeps
// its soft edges; a larger one repeats pixels.
[[nodiscard]] std::vector<uint32_t> scaledPicture(const Surface& picture, size_t side) {
  const auto width = static_cast<size_t>(picture.width());
  const auto height = static_cast<size_t>(picture.height());
  std::vector<uint32_t> out(side * side);
  for (size_t y = 0; y < side; ++y) {
    const size_t y0 = y * height / side;
    // At least one source row, even when the picture grows. From 32 rows to 22, output row 2
    // covers source rows 2 and 3; from 16 to 22, rows 0 and 1 both take source row 0. Columns work
    // the same way.
    const size_t y1 = std::max(y0 + 1, (y + 1) * height / side);
    for (size_t x = 0; x < side; ++x) {
      const size_t x0 = x * width / side;
      const size_t x1 = std::max(x0 + 1, (x + 1) * width / side);
      std::array<uint32_t, 4> sums{};
      for (size_t sy = y0; sy < y1; ++sy) {
        for (size_t sx = x0; sx < x1; ++sx) {
          // Premultiplied before summing, so the hidden colour of a transparent pixel adds nothing
          // to the mean and cannot tint the edges.
          const uint32_t pixel = premultipliedPixel(picture.at(static_cast<int32_t>(sx), static_cast<int32_t>(sy)));
          for (size_t c = 0; c < 4; ++c) sums[c] += (pixel >> (8 * c)) & 0xFF;
        }
      }
      const auto count = static_cast<uint32_t>((y1 - y0) * (x1 - x0));
      uint32_t mean = 0;
      // Adding half the count rounds to the nearest value: 255 and 0 average to 128, not 127.
      for (size_t c = 0; c < 4; ++c) mean |= ((sums[c] + count / 2) / count) << (8 * c);
      out[y * side + x] = mean;
    }
  }
  return out;
}

}  // namespace

// The connection is kept by reference and must outlive the icon. The slot size is a guess, 22
// pixels times the scale, until the first ConfigureNotify brings the real one.
TrayIcon::TrayIcon(const XConnection& connection, std::vector<Surface> icons, int scale, ClickHandler onClick,
                   LostHandler onLost)
    : connection_(connection),
      icons_(std::move(icons)),
      onClick_(std::move(onClick)),
      onLost_(std::move(onLost)),
      scale_(std::max(1, scale)),
      width_(kUsualSide * scale_),
      height_(kUsualSide * scale_),
      side_(kUsualSide * scale_) {
  // Hear of tray managers starting: they announce themselves on the root.
  XWindowAttributes attributes{};
  // XSelectInput replaces this client's whole event mask on a window, so the current mask is read
  // first and added to. Without that, events selected on the root elsewhere in the program would
  // stop.
  XGetWindowAttributes(connection_.display(), connection_.root(), &attributes);
  XSelectInput(connection_.display(), connection_.root(), attributes.your_event_mask | StructureNotifyMask);
}

bool TrayIcon::trayAvailable() const { return connection_.selectionOwned(connection_.atoms().traySelection); }

// True means that a tray manager is there and the window exists, not that the icon has been
// embedded; docked() tells that later. wanted_ is set before any return, so even after a false the
// next manager announcement docks the icon.
bool TrayIcon::add(std::string_view tip) {
  wanted_ = true;
  tip_ = std::string(tip);
  // A window that already exists only gets the new tip; no second dock request is sent.
  if (window_) {
    XStoreName(connection_.display(), window_.get(), tip_.c_str());
    XFlush(connection_.display());
    return trayAvailable();
  }
  if (!trayAvailable()) return false;
  dock();
  return window_ ? true : false;
}

void TrayIcon::remove() {
  wanted_ = false;
  // Cleared here without undocked(), so taking the icon away on purpose does not call onLost_.
  docked_ = false;
  window_.reset();
  gc_.reset();
  colormap_.reset();
  XFlush(connection_.display());
}

void TrayIcon::createWindow() {
  Display* display = connection_.display();
  const Window manager = XGetSelectionOwner(display, connection_.atoms().traySelection);
  if (manager == 0) return;
  // The manager belongs to another client and can vanish at any moment, so errors from here on are
  // caught and judged once at the end.
  const ErrorTrap trap(display);
  XMemory<XVisualInfo> info;
  const XVisualInfo* chosen = findVisual(display, trayVisualId(connection_, manager), info);
  visual_ = chosen != nullptr ? chosen->visual : DefaultVisual(display, connection_.screen());
  depth_ = chosen != nullptr ? chosen->depth : DefaultDepth(display, connection_.screen());

  XSetWindowAttributes attributes{};
  attributes.event_mask = ButtonPressMask | ButtonReleaseMask | ExposureMask | StructureNotifyMask;
  // Set explicitly because a window whose depth differs from its parent's cannot inherit the
  // border; the server would refuse it with BadMatch. The colormap below is needed for the same
  // reason when the visual is not the root's.
  attributes.border_pixel = 0;
  attributes.background_pixel = 0;  // transparent on a 32-bit tray visual
  // ParentRelative requires the same depth as the parent, so the mask picks it only for the
  // default visual.
  attributes.background_pixmap = ParentRelative;  // the tray's own background
  unsigned long mask = CWEventMask | CWBorderPixel | (chosen != nullptr ? CWBackPixel : CWBackPixmap);
  if (chosen != nullptr) {
    colormap_ = ColormapHandle(display, XCreateColormap(display, connection_.root(), visual_, AllocNone));
    attributes.colormap = colormap_.get();
    mask |= CWColormap;
  }
  window_ = WindowHandle(display, XCreateWindow(display, connection_.root(), 0, 0, static_cast<unsigned>(side_),
                                                static_cast<unsigned>(side_), 0, depth_, InputOutput, visual_, mask,
                                                &attributes));
  if (!window_) return;
  gc_ = GcHandle(display, XCreateGC(display, window_.get(), 0, nullptr));
  // The XEmbed version, then its flags. The mapped flag asks the embedder to show the window;
  // nothing here maps it.
  const std::array<long, 2> xembedInfo{0, kXembedMapped};
  XChangeProperty(display, window_.get(), connection_.atoms().xembedInfo, connection_.atoms().xembedInfo, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(xembedInfo.data()), 2);
  XStoreName(display, window_.get(), tip_.c_str());
  // Some trays size the slot from these hints alone.
  XSizeHints size{};
  size.flags = PMinSize | PBaseSize;
  size.min_width = size.min_height = kSmallestSide * scale_;
  size.base_width = size.base_height = side_;
  XSetWMNormalHints(display, window_.get(), &size);
  XClassHint classHint{};
  std::string name = "larkspin-tray";
  classHint.res_name = name.data();
  classHint.res_class = name.data();
  XSetClassHint(display, window_.get(), &classHint);
  // One failed request discards the window, and dock() then sends nothing.
  if (trap.failed()) window_.reset();
}

// Only sends the request. docked_ stays as it is until the tray reparents the window, since a
// manager may ignore the message.
void TrayIcon::dock() {
  if (!window_) createWindow();
  if (!window_) return;
  Display* display = connection_.display();
  // Asked again because the manager may have gone while the window was being made.
  const Window manager = XGetSelectionOwner(display, connection_.atoms().traySelection);
  if (manager == 0) return;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = manager;
  event.xclient.message_type = connection_.atoms().trayOpcode;
  event.xclient.format = 32;
  event.xclient.data.l[0] = CurrentTime;
  event.xclient.data.l[1] = kRequestDock;
  event.xclient.data.l[2] = static_cast<long>(window_.get());
  const ErrorTrap trap(display);
  XSendEvent(display, manager, False, NoEventMask, &event);
  (void)trap.failed();
}

void TrayIcon::undocked() {
  // A dying tray can cause both a reparent to the root and a DestroyNotify; this check lets
  // onLost_ run once per loss. docked_ is cleared first, so the callback already sees docked() as
  // false.
  if (!docked_) return;
  docked_ = false;
  if (onLost_) onLost_();
}

const Surface* TrayIcon::pictureFor(int side) const {
  // The smallest picture at least as large as the icon, else the largest.
  const Surface* best = nullptr;
  for (const Surface& icon : icons_) {
    if (icon.width() >= side && (best == nullptr || icon.width() < best->width())) best = &icon;
  }
  // Takes the first entry without comparing widths, so the list should start with its largest
  // picture. With widths 48, 32 and 16, a side of 22 picks 32 and a side of 64 picks 48. An empty
  // list gives null, and draw() then does nothing.
  if (best == nullptr && !icons_.empty()) best = &icons_.front();
  return best;
}

void TrayIcon::draw() {
  const Surface* picture = pictureFor(side_);
  if (!window_ || picture == nullptr || side_ <= 0) return;
  std::vector<uint32_t> pixels = scaledPicture(*picture, static_cast<size_t>(side_));
  if (depth_ != 32) layOverBackground(pixels);
  Display* display = connection_.display();
  ImagePtr image(XCreateImage(display, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                              reinterpret_cast<char*>(pixels.data()), static_cast<unsigned>(side_),
                              static_cast<unsigned>(side_), 32, side_ * 4));
  // The buffer holds four bytes per pixel; any other layout would make Xlib misread it.
  if (!image || image->bits_per_pixel != 32) return;
  image->byte_order = LSBFirst;
  const ErrorTrap trap(display);
  XClearWindow(display, window_.get());
  // Centres the square in the slot: a slot 30 wide and 22 high has side 22 and starts at x = 4.
  // The pixels replace what is there without blending, which is why layOverBackground() has to mix
  // them beforehand.
  XPutImage(display, window_.get(), gc_.get(), image.get(), 0, 0, (width_ - side_) / 2, (height_ - side_) / 2,
            static_cast<unsigned>(side_), static_cast<unsigned>(side_));
  (void)trap.failed();
}

// A tray without alpha shows its own background in the icon window
// (ParentRelative). The picture is laid over what that background draws
// there, read back from the window, so its soft edges meet the tray and no
// square shows around it; mid grey stands in where nothing can be read.
void TrayIcon::layOverBackground(std::vector<uint32_t>& pixels) const {
  Display* display = connection_.display();
  const ErrorTrap trap(display);
  // Wipes the previous picture first; otherwise the read below would return the old icon and each
  // redraw would lay the new one over it.
  XClearWindow(display, window_.get());
  OwnedImagePtr background(XGetImage(display, window_.get(), (width_ - side_) / 2, (height_ - side_) / 2,
                                     static_cast<unsigned>(side_), static_cast<unsigned>(side_), AllPlanes, ZPixmap));
  // XGetImage fails while the window is not viewable, and the trap turns that into the grey
  // fallback. The mask test makes sure that XGetPixel's values are 0xRRGGBB, the layout over()
  // expects.
  const bool readable = !trap.failed() && background && background->red_mask == 0xFF0000 &&
                        background->green_mask == 0x00FF00 && background->blue_mask == 0x0000FF;
  const auto side = static_cast<size_t>(side_);
  for (size_t y = 0; y < side; ++y) {
    for (size_t x = 0; x < side; ++x) {
      const uint32_t under =
          readable ? static_cast<uint32_t>(XGetPixel(background.get(), static_cast<int>(x), static_cast<int>(y)))
                   : kStandInBackground;
      pixels[y * side + x] = over(pixels[y * side + x], under);
    }
  }
}

bool TrayIcon::handle(const XEvent& event) {
  // A tray manager announcing itself on the root window.
  if (event.type == ClientMessage && event.xclient.window == connection_.root() &&
      event.xclient.message_type == connection_.atoms().manager &&
      static_cast<Atom>(event.xclient.data.l[1]) == connection_.atoms().traySelection) {
    if (wanted_) {
      // The old window was meant for the previous manager, and the new one may name another
      // visual, so the window is made afresh. undocked() comes before dock() so that the loss is
      // reported before the new attempt.
      window_.reset();
      undocked();
      dock();
    }
    return true;
  }
  if (!window_ || event.xany.window != window_.get()) return false;
  switch (event.type) {
    case Expose:
      // The count says how many Expose events are still to follow; drawing at the last one paints
      // the whole icon once.
      if (event.xexpose.count == 0) draw();
      break;
    case ConfigureNotify:
      // At least 1, so side_ stays positive and scaledPicture() has something to divide by.
      width_ = std::max(1, event.xconfigure.width);
      height_ = std::max(1, event.xconfigure.height);
      side_ = std::min(width_, height_);
      draw();
      break;
    case ReparentNotify:
      // Back on the root: the tray went away; wait for the next one.
      if (event.xreparent.parent == connection_.root()) {
        XUnmapWindow(connection_.display(), window_.get());
        undocked();
      } else {
        // The one place where docked_ becomes true: a parent other than the root means that a tray
        // has embedded the window.
        docked_ = true;
      }
      break;
    case DestroyNotify:
      // The server has already destroyed the window, so the handle must drop the id instead of
      // destroying it a second time.
      window_.forget();
      undocked();
      break;
    case ButtonPress:
    case ButtonRelease: {
      const bool press = event.type == ButtonPress;
      const unsigned button = event.xbutton.button;
      // onClick_ is called untested, unlike onLost_, so it must hold a function. Other buttons,
      // such as the wheel's, produce no message but still count as handled.
      if (button == Button1) onClick_(static_cast<uint32_t>(press ? Message::LButtonDown : Message::LButtonUp));
      if (button == Button2) onClick_(static_cast<uint32_t>(press ? Message::MButtonDown : Message::MButtonUp));
      if (button == Button3) onClick_(static_cast<uint32_t>(press ? Message::RButtonDown : Message::RButtonUp));
      break;
    }
    default:
      break;
  }
  return true;
}

}  // namespace larkspin::x11
