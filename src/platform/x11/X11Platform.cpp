#include "platform/x11/X11Platform.h"

#include "platform/DisplayScale.h"
#include "platform/Opacity.h"
#include "platform/ProgramResources.h"
#include "platform/linux/MessageWindow.h"
#include "platform/linux/OpenKeyboardLights.h"
#include "platform/x11/Monitors.h"
#include "platform/x11/WindowScale.h"
#include "platform/x11/WindowShape.h"
#include "platform/x11/XKeyboardLights.h"

#include <X11/XKBlib.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

namespace larkspin::x11 {

namespace {

// X coordinates and sizes are 16-bit on the wire.
constexpr int32_t kMaxWindowSide = 32767;

[[nodiscard]] short clampShort(int32_t value) {
  return static_cast<short>(std::clamp<int32_t>(value, std::numeric_limits<short>::min(),
                                                std::numeric_limits<short>::max()));
}

// A failed step of createWindow, with the display it was asked of.
[[nodiscard]] std::string onDisplay(const char* step) {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') return std::string(step) + " (DISPLAY is not set)";
  return std::string(step) + " (DISPLAY=" + name + ")";
}

}  // namespace

X11Platform::X11Platform(std::filesystem::path ledRoot) : ledRoot_(std::move(ledRoot)) {
  if (!connection_.valid()) return;
  signals_ = std::make_unique<TerminationSignals>();
  // The lock states cannot be read any more: the lights go back to the
  // kernel's triggers alone.
  setDisplayLostAction([this] {
    if (lights_) lights_->handBack(std::nullopt);
  });
  Display* display = connection_.display();
  xwayland_ = isXwayland(display);
  scale_ = scaleForDisplay(display);
  const VisualChoice argb = findArgbVisual(display, connection_.screen());
  // XWayland's windows reach the screen through the Wayland compositor,
  // which draws an ARGB window with its alpha; no X client owns the
  // compositing selection there, so that is not asked.
  layered_ = argb.found() && (xwayland_ || connection_.selectionOwned(connection_.atoms().compositorSelection));
  visual_ = layered_ ? argb : findOpaqueVisual(display, connection_.screen());
  cursors_.emplace(display, connection_.root());
  Bool supported = False;
  XkbSetDetectableAutoRepeat(display, True, &supported);
  detectableRepeat_ = supported != 0;
  NotificationArea::Handlers trayHandlers{
      .click = [this](uint32_t mouseMessage) { deliver(Message::TrayNotify, 0, static_cast<intptr_t>(mouseMessage)); },
      .scroll =
          [this](int32_t rotation) {
            const ScreenPoint at = pointerPosition();
            deliver(Message::MouseWheel, wheelParam(rotation, 0), packPointParam(at.x, at.y));
          },
      .menu =
          [this](ScreenPoint at) { deliver(Message::ContextMenu, 0, packPointParam(at.x, at.y)); },
      .lost = [this] { onTrayLost(); },
  };
  tray_ = std::make_unique<NotificationArea>(connection_, programIcons(), scale_, std::move(trayHandlers));
  menu_ = std::make_unique<PopupMenu>(connection_, scale_, [this](uint32_t id) { deliver(Message::Command, id, 0); });
  instance_ = std::make_unique<InstanceSelection>(connection_);
}

X11Platform::~X11Platform() {
  setDisplayLostAction(nullptr);
  // The window procedure is the core's; it may be gone already.
  proc_ = nullptr;
  destroyWindow();
  menu_.reset();
  tray_.reset();
}

// --- The window -------------------------------------------------------------

bool X11Platform::createWindow(const WindowSpec& spec) {
  if (windowExists()) return false;
  whyNoWindow_.clear();
  if (!connection_.valid()) {
    whyNoWindow_ = onDisplay("the X display could not be opened");
    return false;
  }
  if (!visual_.found()) {
    whyNoWindow_ = onDisplay("the X display offers no 24-bit true-colour visual");
    return false;
  }
  if (spec.width <= 0 || spec.height <= 0 || spec.width > kMaxWindowSide / scale_ ||
      spec.height > kMaxWindowSide / scale_) {
    return false;
  }
  WindowSpec onScreen = spec;
  onScreen.width = spec.width * scale_;
  onScreen.height = spec.height * scale_;
  MainWindow made = createMainWindow(connection_, visual_, onScreen, programIcons());
  if (!made.window) {
    whyNoWindow_ = onDisplay("the X server refused the window");
    return false;
  }
  auto presenter = Presenter::create(connection_.display(), made.window.get(), visual_.visual, visual_.depth,
                                     onScreen.width, onScreen.height);
  if (!presenter) {
    whyNoWindow_ = onDisplay("no image for the window's pixels could be made");
    return false;
  }
  window_ = std::move(made);
  presenter_ = std::move(presenter);
  staging_.assign(scale_ > 1 ? static_cast<size_t>(spec.width) * static_cast<size_t>(spec.height) : 0, 0u);
  presentedOpacity_ = -1;
  origin_.reset();
  pointer_.reset();
  width_ = spec.width;
  height_ = spec.height;
  font_ = spec.font;
  cursor_ = PointerCursor::Arrow;
  XDefineCursor(connection_.display(), window(), cursors_->get(cursor_));
  deliver(Message::Create, 0, 0);
  if (windowExists() && spec.visibleAtCreation) showWindow(ShowCommand::Show);
  XFlush(connection_.display());
  return true;
}

void X11Platform::destroyWindow() {
  if (!windowExists() || destroying_) return;
  destroying_ = true;
  deliver(Message::Destroy, 0, 0);
  releaseCapture();
  if (menu_) menu_->close();
  font_ = nullptr;
  presenter_.reset();
  staging_.clear();
  window_ = MainWindow{};
  XFlush(connection_.display());
  visible_ = false;
  minimised_ = false;
  keysDown_.reset();
  destroying_ = false;
}

ScreenPoint X11Platform::windowOrigin() const {
  if (!windowExists()) return {};
  if (!origin_) {
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(connection_.display(), window(), connection_.root(), 0, 0, &x, &y, &child);
    origin_ = ScreenPoint{x, y};
  }
  return *origin_;
}

ScreenRect X11Platform::windowRect() const {
  if (!windowExists()) return {};
  const ScreenPoint topLeft = windowOrigin();
  return {topLeft.x, topLeft.y, topLeft.x + width_ * scale_, topLeft.y + height_ * scale_};
}

void X11Platform::moveWindow(ScreenPoint topLeft) {
  if (!windowExists()) return;
  // A Wayland compositor places XWayland's windows itself and ignores the
  // client's moves: a drag of the window (a move while the left button
  // holds the capture) goes to it instead.
  if (xwayland_ && captured_ && leftButtonHeld_) {
    handDragToWindowManager();
    return;
  }
  XMoveWindow(connection_.display(), window(), clampShort(topLeft.x), clampShort(topLeft.y));
  XFlush(connection_.display());
  origin_.reset();
}

// --- Scale ------------------------------------------------------------------

int32_t X11Platform::toSkin(int32_t windowCoordinate) const { return unscaledCoordinate(windowCoordinate, scale_); }

bool X11Platform::windowManagerRunning() const { return connection_.selectionOwned(connection_.atoms().wmSelection); }

void X11Platform::showWindow(ShowCommand command) {
  if (!windowExists()) return;
  Display* display = connection_.display();
  origin_.reset();  // a window manager may place it anew
  switch (command) {
    case ShowCommand::Show:
      setInitialState(display, window(), minimised_);
      XMapWindow(display, window());
      visible_ = true;
      break;
    case ShowCommand::Hide:
      releaseCapture();
      XWithdrawWindow(display, window(), connection_.screen());
      visible_ = false;
      break;
    case ShowCommand::Minimize:
      // The minimised placement is the window's own state, as it is on
      // Windows, so the tray icon can tell a hidden window to come back.
      // Without a window manager or a tray nothing could bring a minimised
      // window back, so then the request is ignored.
      if (!windowManagerRunning() && !hasTray()) break;
      minimised_ = true;
      if (!windowManagerRunning()) break;
      if (visible_) {
        XIconifyWindow(display, window(), connection_.screen());
      } else {
        setInitialState(display, window(), true);
      }
      break;
    case ShowCommand::Restore:
      minimised_ = false;
      setInitialState(display, window(), false);
      XMapRaised(display, window());
      visible_ = true;
      activate();
      break;
  }
  XFlush(display);
}

// _NET_WM_MOVERESIZE: the window manager moves the window with the pointer
// until the button is released. It takes the pointer over, so our grab
// goes first; the core hears of the end of its drag at once (as a release
// where the pointer is), since the release itself goes to the manager.
void X11Platform::handDragToWindowManager() {
  Display* display = connection_.display();
  const ScreenPoint pointer = pointer_.value_or(ScreenPoint{});
  const ScreenPoint origin = windowOrigin();
  releaseCapture();
  leftButtonHeld_ = false;
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = window();
  request.xclient.message_type = XInternAtom(display, "_NET_WM_MOVERESIZE", False);
  request.xclient.format = 32;
  request.xclient.data.l[0] = pointer.x;
  request.xclient.data.l[1] = pointer.y;
  request.xclient.data.l[2] = 8;  // _NET_WM_MOVERESIZE_MOVE
  request.xclient.data.l[3] = Button1;
  request.xclient.data.l[4] = 1;  // source: an application
  XSendEvent(display, connection_.root(), False, SubstructureNotifyMask | SubstructureRedirectMask, &request);
  XFlush(display);
  postMessage(Message::LButtonUp, 0, packPointParam(toSkin(pointer.x - origin.x), toSkin(pointer.y - origin.y)));
}

// Restoring on Windows also activates the window: ask the window manager to
// give it the focus and the top of the stack, as a direct user request (a
// click on the icon, a second start, the desktop's media controls).
void X11Platform::activate() {
  if (!windowManagerRunning()) return;
  Display* display = connection_.display();
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = window();
  request.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  request.xclient.format = 32;
  request.xclient.data.l[0] = 2;  // source: a direct user action
  request.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, connection_.root(), False, SubstructureNotifyMask | SubstructureRedirectMask, &request);
}

ScreenSize X11Platform::screenSize() const {
  const ScreenRect area = primaryMonitorArea(connection_);
  return {area.right - area.left, area.bottom - area.top};
}

ScreenPoint X11Platform::screenOrigin() const {
  const ScreenRect area = primaryMonitorArea(connection_);
  return {area.left, area.top};
}

// --- Presentation -----------------------------------------------------------

std::span<uint32_t> X11Platform::skinFrame() {
  return scale_ == 1 ? presenter_->buffer() : std::span<uint32_t>(staging_);
}

void X11Platform::enlargeIntoFrame(const PixelRect& part) {
  if (scale_ == 1) return;
  enlargePixels({staging_, width_, height_}, part, scale_, presenter_->buffer(), width_ * scale_);
}

void X11Platform::copyIntoFrame(PixelView picture, uint8_t opacity, bool forceOpaque) {
  const std::span<uint32_t> frame = skinFrame();
  const auto frameWidth = static_cast<size_t>(width_);
  const auto pictureWidth = static_cast<size_t>(picture.width);
  const size_t rowPixels = std::min(frameWidth, pictureWidth);
  const auto rows = static_cast<size_t>(std::min(height_, picture.height));
  if (rowPixels < frameWidth || rows < static_cast<size_t>(height_)) std::fill(frame.begin(), frame.end(), 0u);
  for (size_t y = 0; y < rows; ++y) {
    const auto source = picture.pixels.subspan(y * pictureWidth, rowPixels);
    const auto target = frame.subspan(y * frameWidth, rowPixels);
    scaleByOpacity(source, target, opacity);
    if (forceOpaque) {
      for (uint32_t& pixel : target) pixel |= 0xFF000000u;
    }
  }
  enlargeIntoFrame({0, 0, width_, height_});
}

void X11Platform::present(PixelView picture, uint8_t opacity) {
  if (!presenter_ || !picture.valid()) return;
  copyIntoFrame(picture, opacity, false);
  presenter_->flush();
  noteFlushed();
  presentedOpacity_ = picture.width == width_ && picture.height == height_ ? opacity : -1;
}

void X11Platform::presentOpaque(PixelView picture) {
  if (!presenter_ || !picture.valid()) return;
  copyIntoFrame(picture, 255, visual_.depth == 32);
  presenter_->flush();
  noteFlushed();
  presentedOpacity_ = picture.width == width_ && picture.height == height_ ? 255 : -1;
}

bool X11Platform::canUpdateParts(PixelView picture, uint8_t opacity) const {
  return presenter_ && picture.valid() && picture.width == width_ && picture.height == height_ &&
         presentedOpacity_ == opacity;
}

void X11Platform::presentChanged(PixelView picture, uint8_t opacity, std::span<const PixelRect> changed) {
  if (!canUpdateParts(picture, opacity)) {
    present(picture, opacity);
    return;
  }
  copyPartsIntoFrame(picture, opacity, false, changed);
  if (presenter_->flush(screenParts_)) noteFlushed();
}

void X11Platform::presentOpaqueChanged(PixelView picture, std::span<const PixelRect> changed) {
  if (!canUpdateParts(picture, 255)) {
    presentOpaque(picture);
    return;
  }
  copyPartsIntoFrame(picture, 255, visual_.depth == 32, changed);
  if (presenter_->flush(screenParts_)) noteFlushed();
}

// Also leaves in screenParts_ the parts as the screen has them.
void X11Platform::copyPartsIntoFrame(PixelView picture, uint8_t opacity, bool forceOpaque,
                                     std::span<const PixelRect> parts) {
  const std::span<uint32_t> frame = skinFrame();
  const auto width = static_cast<size_t>(width_);
  screenParts_.clear();
  for (const PixelRect& part : parts) {
    const PixelRect r = intersection(part, {0, 0, width_, height_});
    if (r.empty()) continue;
    for (int32_t y = r.top; y < r.bottom; ++y) {
      const size_t at = static_cast<size_t>(y) * width + static_cast<size_t>(r.left);
      const auto target = frame.subspan(at, static_cast<size_t>(r.width()));
      scaleByOpacity(picture.pixels.subspan(at, target.size()), target, opacity);
      if (forceOpaque) {
        for (uint32_t& pixel : target) pixel |= 0xFF000000u;
      }
    }
    enlargeIntoFrame(r);
    screenParts_.push_back(scaledRect(r, scale_));
  }
}

void X11Platform::setShape(std::span<const RowRun> runs) { combineShape(ShapeBounding, runs); }

void X11Platform::setInputShape(std::span<const RowRun> runs) { combineShape(ShapeInput, runs); }

void X11Platform::combineShape(int kind, std::span<const RowRun> runs) {
  if (!windowExists()) return;
  if (scale_ == 1) {
    setWindowShape(connection_.display(), window(), kind, runs, width_, height_);
  } else {
    setWindowShape(connection_.display(), window(), kind, scaledRuns(runs, scale_), width_ * scale_,
                   height_ * scale_);
  }
  XFlush(connection_.display());
}

// --- Pointer ----------------------------------------------------------------

ScreenPoint X11Platform::pointerPosition() const {
  if (!connection_.valid()) return {};
  Window rootReturn = 0;
  Window child = 0;
  int rootX = 0;
  int rootY = 0;
  int winX = 0;
  int winY = 0;
  unsigned int mask = 0;
  if (!pointer_) {
    XQueryPointer(connection_.display(), connection_.root(), &rootReturn, &child, &rootX, &rootY, &winX, &winY,
                  &mask);
    pointer_ = ScreenPoint{rootX, rootY};
  }
  return *pointer_;
}

ScreenPoint X11Platform::clientOrigin() const {
  const ScreenRect rect = windowRect();
  return {rect.left, rect.top};
}

void X11Platform::setCapture() {
  if (!windowExists() || !visible_) return;
  const int result = XGrabPointer(connection_.display(), window(), False,
                                  ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                                  GrabModeAsync, None, cursors_->get(cursor_), CurrentTime);
  captured_ = result == GrabSuccess;
  XFlush(connection_.display());
}

void X11Platform::releaseCapture() {
  if (!captured_) return;
  captured_ = false;
  XUngrabPointer(connection_.display(), CurrentTime);
  XFlush(connection_.display());
}

void X11Platform::setCursor(PointerCursor shape) {
  if (!windowExists() || shape == cursor_) return;
  cursor_ = shape;
  XDefineCursor(connection_.display(), window(), cursors_->get(shape));
  if (captured_) XChangeActivePointerGrab(connection_.display(), ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                          cursors_->get(shape), CurrentTime);
  XFlush(connection_.display());
}

// --- Notification-area icon -------------------------------------------------

bool X11Platform::hasTray() const { return tray_ && tray_->shown(); }

// Nothing could bring a hidden window back now: show it.
void X11Platform::onTrayLost() {
  if (windowExists() && !visible_) showWindow(ShowCommand::Restore);
}

bool X11Platform::addTrayIcon(std::string_view tip) { return windowExists() && tray_ && tray_->add(tip); }

void X11Platform::removeTrayIcon() {
  if (tray_) tray_->remove();
}

void X11Platform::attachBusTray(BusTrayIcon* icon) {
  if (tray_) tray_->attachBusIcon(icon);
}

// --- Menus and other players ------------------------------------------------

void X11Platform::showMenu(std::span<const MenuItem> items, ScreenPoint at) {
  if (!windowExists() || !menu_) return;
  // A held capture would keep the pointer from the menu.
  releaseCapture();
  // Kept on the root window: the icon may sit on any monitor.
  Display* display = connection_.display();
  const ScreenRect root{0, 0, DisplayWidth(display, connection_.screen()),
                        DisplayHeight(display, connection_.screen())};
  menu_->open(items, at, root, font_);
}

bool X11Platform::handOffToRunningPlayer(std::string_view disk) { return instance_ && instance_->handOff(disk); }

// --- Poll sources -------------------------------------------------------------

void X11Platform::addPollSource(PollSource& source) {
  if (std::find(pollSources_.begin(), pollSources_.end(), &source) == pollSources_.end()) {
    pollSources_.push_back(&source);
  }
}

void X11Platform::removePollSource(PollSource& source) {
  std::erase(pollSources_, &source);
  std::erase(readySources_, &source);
}

// --- Messages ---------------------------------------------------------------

intptr_t X11Platform::deliver(Message message, uintptr_t wParam, intptr_t lParam) {
  ticksResting_ = false;  // a message may give the ticks work again
  if (!windowExists() || !proc_) return 0;
  // A copy: the procedure may replace itself while it runs.
  const WindowProc proc = proc_;
  return proc(message, wParam, lParam);
}

void X11Platform::postMessage(Message message, uintptr_t wParam, intptr_t lParam) {
  wake_.post([this, message, wParam, lParam] { deliver(message, wParam, lParam); });
}

intptr_t X11Platform::sendMessage(Message message, uintptr_t wParam, intptr_t lParam) {
  return deliver(message, wParam, lParam);
}

intptr_t X11Platform::defaultWindowProc(Message message, uintptr_t wParam, intptr_t /*lParam*/) {
  if (message == Message::Close) {
    destroyWindow();
    return 0;
  }
  if (message != Message::SysCommand) return 0;
  // The low four bits of a system command are the system's own.
  switch (wParam & ~uintptr_t{0xF}) {
    case SysCommand::Minimize:
      showWindow(ShowCommand::Minimize);
      break;
    case SysCommand::Restore:
      showWindow(ShowCommand::Restore);
      break;
    case SysCommand::Close:
      deliver(Message::Close, 0, 0);
      break;
    default:
      break;
  }
  return 0;
}

// --- Keyboard lights --------------------------------------------------------

bool X11Platform::openKeyboardLights() {
  Display* display = connection_.display();
  // XWayland's keyboard is a stand-in whose lights are no keyboard's: there
  // the lock keys keep them (the kernel's LEDs still serve where writable).
  const bool xwayland = xwayland_;
  lights_ = openKeyboardLightDevice(ledRoot_, [display, xwayland]() -> std::unique_ptr<KeyboardLightDevice> {
    if (xwayland) return nullptr;
    return XKeyboardLights::open(display);
  });
  return lights_ != nullptr;
}

std::optional<uint32_t> X11Platform::queryKeyboardLights() {
  return lights_ ? lights_->query() : std::nullopt;
}

bool X11Platform::setKeyboardLights(uint32_t flags) { return lights_ && lights_->set(flags); }

void X11Platform::closeKeyboardLights() {
  if (!lights_) return;
  lights_->handBack(lockStates());
  lights_.reset();
}

std::optional<uint32_t> X11Platform::lockStates() const { return lockStatesOf(connection_.display()); }

// --- Shell ------------------------------------------------------------------

void X11Platform::openWebAddress(std::string_view url) {
  if (url.empty()) return;
  children_.reap();
  if (const auto pid = spawnProgram({"xdg-open", std::string(url)})) children_.adopt(*pid);
}

bool X11Platform::messageBox(std::string_view text, std::string_view caption) {
  return connection_.valid() && showXMessage(text, caption);
}

}  // namespace larkspin::x11
