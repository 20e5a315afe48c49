/*
 * Owns the player's window on Windows and the things around it: its picture, shape, cursor, tray
 * icon, keyboard lights and calls to the shell. The core draws at skin size; the present functions
 * enlarge that into picture_, which holds the pixels at the window's scale, and then hand the
 * result to the system, either as a layered update or as a plain copy. scale_, picture_ and the
 * window's size must change together, which createWindow and changeScale see to. Most calls do
 * nothing or return an empty result while there is no window.
 */
#include "platform/win32/Win32Platform.h"

#include "platform/DisplayScale.h"
#include "platform/win32/KeyboardClassLights.h"
#include "platform/win32/WideText.h"
#include "platform/win32/WindowRegion.h"

#include <objbase.h>
#include <shellapi.h>

#include <algorithm>

namespace larkspin::win32 {

namespace {

// The program's own resources (see the resource script).
constexpr WORD kIconResource = 101;
constexpr WORD kHandCursorResource = 106;
// The notification area's icons are this many pixels at 96 DPI.
constexpr int kTrayIconSide = 16;

// Turns a rectangle in skin pixels into one in the window's pixels, as picture_ and the system
// calls count them.
[[nodiscard]] RECT screenRect(const PixelRect& rect, int scale) {
  const PixelRect scaled = scaledRect(rect, scale);
  return {scaled.left, scaled.top, scaled.right, scaled.bottom};
}

// The smallest rectangle holding all of `rects`, clipped to the picture.
[[nodiscard]] PixelRect boundingRect(std::span<const PixelRect> rects, int32_t width, int32_t height) {
  // Starts inside out, so the first rectangle that is not empty replaces all four sides, and with
  // none the result stays empty. In a 100 by 50 picture, {10, 10, 20, 20} and {90, 40, 120, 60}
  // give {10, 10, 100, 50}, the second being clipped first.
  PixelRect bounds{width, height, 0, 0};
  for (const PixelRect& rect : rects) {
    const PixelRect clipped = intersection(rect, {0, 0, width, height});
    if (clipped.empty()) continue;
    bounds = {std::min(bounds.left, clipped.left), std::min(bounds.top, clipped.top),
              std::max(bounds.right, clipped.right), std::max(bounds.bottom, clipped.bottom)};
  }
  return bounds;
}

}  // namespace

Win32Platform::Win32Platform() : instance_(GetModuleHandleW(nullptr)) {
  // Comes before createPostWindow below, because the awareness has to be set before the process
  // makes its first window.
  dpi_.declarePerMonitorAwareness();
  // The shell may hand the web address to COM objects; they want a
  // single-threaded apartment on the thread that calls it.
  comInitialised_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
  // Icons and cursors from LoadIconW and LoadCursorW are shared ones that the system keeps, so the
  // destructor does not free them.
  icon_ = LoadIconW(instance_, MAKEINTRESOURCEW(kIconResource));
  if (icon_ == nullptr) icon_ = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));  // IDI_APPLICATION
  arrowCursor_ = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));              // IDC_ARROW
  handCursor_ = LoadCursorW(instance_, MAKEINTRESOURCEW(kHandCursorResource));
  if (handCursor_ == nullptr) handCursor_ = LoadCursorW(nullptr, MAKEINTRESOURCEW(32649));  // IDC_HAND
  createPostWindow();
}

Win32Platform::~Win32Platform() {
  // The window procedure is the core's; it may be gone already.
  proc_ = nullptr;
  // With both callbacks null, the messages sent while the window is destroyed still reach
  // handleMessage, but deliver and runTick return without calling the core.
  tick_ = nullptr;
  destroyWindow();
  // Still set if the window went while a modal loop was running.
  if (timer_ != 0) KillTimer(nullptr, timer_);
  postWindow_.reset();
  lights_.reset();
  // Only a successful CoInitializeEx may be balanced by this call.
  if (comInitialised_) CoUninitialize();
}

// --- The window -------------------------------------------------------------

bool Win32Platform::createWindow(const WindowSpec& spec) {
  // One window at a time: a second call fails until the first window is gone.
  if (windowExists() || spec.width <= 0 || spec.height <= 0) return false;
  const std::wstring className = wideFromUtf8(spec.className);
  WNDCLASSW windowClass{};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = mainWindowProc;
  windowClass.hInstance = instance_;
  windowClass.hIcon = icon_;
  windowClass.hCursor = arrowCursor_;
  // A class brush may be given as a system colour's index plus one.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOWFRAME + 1));
  windowClass.lpszClassName = className.c_str();
  // A second window of the process finds the class registered already.
  (void)RegisterClassW(&windowClass);

  skinWidth_ = spec.width;
  skinHeight_ = spec.height;
  scale_ = 1;
  // Made before the window, since onCreate runs inside CreateWindowExW and may replace it with a
  // larger one. It starts at scale 1, the size the window is created with.
  picture_ = DibSection::create(spec.width, spec.height);
  if (!picture_) return false;
  const DWORD extendedStyle = layered() ? WS_EX_LAYERED : WS_EX_APPWINDOW;
  DWORD style = WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  if (spec.visibleAtCreation) style |= WS_VISIBLE;
  // The window procedure learns its platform from the creation data and
  // handles WM_CREATE inside this call, where the window takes its scale.
  HWND made = CreateWindowExW(extendedStyle, className.c_str(), wideFromUtf8(spec.title).c_str(), style, 0, 0,
                              spec.width, spec.height, nullptr, nullptr, instance_, this);
  if (made == nullptr) {
    // WM_NCCREATE stores the handle before creation has finished, so a failure after that point
    // must not leave it behind.
    window_ = nullptr;
    picture_.reset();
    return false;
  }
  return true;
}

// window_ is not cleared here: WM_NCDESTROY, sent during DestroyWindow, does that after the core
// has had its Destroy message.
void Win32Platform::destroyWindow() {
  if (HWND window = window_.load(); window != nullptr) DestroyWindow(window);
}

// Also asks the system, so a handle whose window has already gone does not count.
bool Win32Platform::windowExists() const {
  HWND window = window_.load();
  return window != nullptr && IsWindow(window) != FALSE;
}

bool Win32Platform::windowVisible() const { return windowExists() && IsWindowVisible(window()) != FALSE; }

bool Win32Platform::windowMinimised() const {
  return windowExists() && (static_cast<DWORD>(GetWindowLongW(window(), GWL_STYLE)) & WS_MINIMIZE) != 0;
}

ScreenRect Win32Platform::windowRect() const {
  RECT rect{};
  if (!windowExists() || GetWindowRect(window(), &rect) == FALSE) return {};
  return {rect.left, rect.top, rect.right, rect.bottom};
}

void Win32Platform::moveWindow(ScreenPoint topLeft) {
  if (!windowExists()) return;
  SetWindowPos(window(), nullptr, topLeft.x, topLeft.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// Reads the current placement and changes only the show command, so the window's normal position
// is written back as it was. Callers check that the window exists.
void Win32Platform::setPlacement(UINT showCommand) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof(placement);
  if (GetWindowPlacement(window(), &placement) == FALSE) return;
  placement.showCmd = showCommand;
  SetWindowPlacement(window(), &placement);
}

void Win32Platform::showWindow(ShowCommand command) {
  if (!windowExists()) return;
  switch (command) {
    case ShowCommand::Show: ShowWindow(window(), SW_SHOW); break;
    case ShowCommand::Hide: ShowWindow(window(), SW_HIDE); break;
    case ShowCommand::Minimize: setPlacement(SW_MINIMIZE); break;
    case ShowCommand::Restore: setPlacement(SW_RESTORE); break;
  }
}

ScreenSize Win32Platform::screenSize() const {
  return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// Brings picture, scale, window size and shape to a new scale together. The new picture is made
// first, so if that fails the window keeps its old scale and place untouched.
void Win32Platform::changeScale(int scale, POINT topLeft) {
  if (scale == scale_ || !picture_ || !windowExists()) return;
  std::optional<DibSection> rescaled = picture_->rescaled(scale);
  if (!rescaled) return;
  picture_ = std::move(rescaled);
  scale_ = scale;
  if (layered()) {
    // One update moves, sizes and draws the window.
    updateLayered(nullptr, &topLeft);
  } else {
    SetWindowPos(window(), nullptr, topLeft.x, topLeft.y, picture_->width(), picture_->height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // Without erasing: WM_PAINT covers the area from the new picture.
    InvalidateRect(window(), nullptr, FALSE);
  }
  // The runs are kept in skin units, so the region has to be cut again for the new size.
  if (!shape_.empty()) applyShape();
}

// --- Presentation -----------------------------------------------------------

void Win32Platform::updateLayered(const RECT* dirty, const POINT* topLeft) {
  // opacity_ is applied on top of each pixel's own alpha: at 255 the pixels show as drawn, at 0
  // the window is invisible. AC_SRC_ALPHA expects colours already multiplied by their alpha.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, opacity_, AC_SRC_ALPHA};
  SIZE size{picture_->width(), picture_->height()};
  POINT origin{0, 0};
  POINT position = topLeft != nullptr ? *topLeft : POINT{};
  if (const UpdateLayeredWindowIndirectFn indirect = layeredApi_.updateLayeredWindowIndirect(); indirect != nullptr) {
    UPDATELAYEREDWINDOWINFO info{};
    info.cbSize = sizeof(info);
    info.pptDst = topLeft != nullptr ? &position : nullptr;
    info.psize = &size;
    info.hdcSrc = picture_->dc();
    info.pptSrc = &origin;
    info.pblend = &blend;
    info.dwFlags = ULW_ALPHA;
    info.prcDirty = dirty;
    // If the system refuses this call, the older one below draws the whole window instead, without
    // the dirty rectangle.
    if (indirect(window(), &info) != FALSE) return;
  }
  (void)layeredApi_.updateLayeredWindow()(window(), nullptr, topLeft != nullptr ? &position : nullptr, &size,
                                           picture_->dc(), &origin, 0, &blend, ULW_ALPHA);
}

void Win32Platform::present(PixelView picture, uint8_t opacity) {
  if (!layered() || !picture_ || !windowExists() || !picture.valid()) return;
  picture_->enlargeFrom(picture);
  // Remembered for later updates: changeScale redraws with it, and presentChanged compares against
  // it.
  opacity_ = opacity;
  updateLayered(nullptr, nullptr);
}

void Win32Platform::presentChanged(PixelView picture, uint8_t opacity, std::span<const PixelRect> changed) {
  if (!layered() || !picture_ || !windowExists() || !picture.valid()) return;
  // A picture of another size cannot be matched to the changed rectangles, so it too goes the long
  // way.
  if (picture.width != skinWidth_ || picture.height != skinHeight_ || opacity != opacity_) {
    // A new opacity changes every pixel on the screen.
    present(picture, opacity);
    return;
  }
  for (const PixelRect& rect : changed) picture_->enlargeFrom(picture, rect);
  // The system takes a single dirty rectangle, so changes far apart also send the area between
  // them. That area is already right in picture_, so this costs time but not correctness.
  const PixelRect bounds = boundingRect(changed, skinWidth_, skinHeight_);
  // Nothing changed inside the picture, so the screen is already up to date.
  if (bounds.empty()) return;
  const RECT dirty = screenRect(bounds, scale_);
  updateLayered(&dirty, nullptr);
}

// The area is in window pixels and is the same in source and target: a popup without a border has
// its client area at the window's own corner. Callers check picture_ first.
void Win32Platform::copyToWindow(const RECT& area) {
  const WindowDc target(window());
  if (target.get() == nullptr) return;
  BitBlt(target.get(), area.left, area.top, area.right - area.left, area.bottom - area.top, picture_->dc(), area.left,
         area.top, SRCCOPY);
}

void Win32Platform::presentOpaque(PixelView picture) {
  if (!picture_ || !windowExists() || !picture.valid()) return;
  // Stored as well as shown, because onPaint later redraws uncovered parts from picture_ without
  // asking the core.
  picture_->enlargeFrom(picture);
  copyToWindow({0, 0, picture_->width(), picture_->height()});
}

void Win32Platform::presentOpaqueChanged(PixelView picture, std::span<const PixelRect> changed) {
  if (!picture_ || !windowExists() || !picture.valid()) return;
  if (picture.width != skinWidth_ || picture.height != skinHeight_) {
    presentOpaque(picture);
    return;
  }
  // Copies each rectangle by itself, unlike the layered path, since BitBlt can be called once per
  // piece and the area between need not be touched.
  for (const PixelRect& rect : changed) {
    const PixelRect clipped = intersection(rect, {0, 0, skinWidth_, skinHeight_});
    if (clipped.empty()) continue;
    picture_->enlargeFrom(picture, clipped);
    copyToWindow(screenRect(clipped, scale_));
  }
}

void Win32Platform::setShape(std::span<const RowRun> runs) {
  // Kept even when there is no window to cut yet, and used again by changeScale.
  shape_.assign(runs.begin(), runs.end());
  applyShape();
}

void Win32Platform::applyShape() {
  if (!windowExists() || !picture_) return;
  RegionHandle region = regionFromRuns(scaledRuns(shape_, scale_), picture_->width(), picture_->height());
  // On success the window owns the region.
  if (SetWindowRgn(window(), region.get(), TRUE) != 0) (void)region.release();
}

// --- Pointer ----------------------------------------------------------------

ScreenPoint Win32Platform::pointerPosition() const {
  POINT point{};
  if (GetCursorPos(&point) == FALSE) return {};
  return {point.x, point.y};
}

ScreenPoint Win32Platform::clientOrigin() const {
  POINT origin{0, 0};
  // Without a window the origin stays at 0, 0.
  if (windowExists()) ClientToScreen(window(), &origin);
  return {origin.x, origin.y};
}

void Win32Platform::setCapture() {
  if (windowExists()) SetCapture(window());
}

void Win32Platform::releaseCapture() {
  // Releases only a capture that this window holds, so one taken by another window of the thread,
  // such as a menu, is left alone.
  if (hasCapture()) ReleaseCapture();
}

bool Win32Platform::hasCapture() const { return windowExists() && GetCapture() == window(); }

void Win32Platform::setCursor(PointerCursor shape) {
  SetCursor(shape == PointerCursor::Hand ? handCursor_ : arrowCursor_);
}

// --- Notification-area icon -------------------------------------------------

bool Win32Platform::hasTray() const { return tray_.added(); }

void Win32Platform::onTaskbarCreated() {
  // The shell (re)made its notification area: at log-in after the player
  // started, or after a restart that lost every icon. One that cannot come
  // (back) must not leave a hidden window with no way back to it.
  if (tray_.readd() || !windowExists() || windowVisible()) return;
  // Showing alone would leave a minimised window minimised, so the restore follows.
  showWindow(ShowCommand::Show);
  showWindow(ShowCommand::Restore);
}

bool Win32Platform::addTrayIcon(std::string_view tip) {
  if (!windowExists()) return false;
  // Loaded at the first request and then kept. If loading fails, the program's general icon stands
  // in, and the next call tries again.
  if (!trayPicture_) loadTrayPicture();
  return tray_.add(window(), trayPicture_ ? trayPicture_.get() : icon_, tip);
}

void Win32Platform::loadTrayPicture() {
  // The notification area sits on the primary monitor and draws at its DPI;
  // the picture nearest that size comes from the icon resource.
  const int side = MulDiv(kTrayIconSide, static_cast<int>(dpi_.systemDpi()), kBaseDpi);
  // At 144 DPI the side is 16 * 144 / 96 = 24 pixels. This icon is not a shared one, so it needs
  // the owning handle.
  IconHandle picture(static_cast<HICON>(
      LoadImageW(instance_, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON, side, side, LR_DEFAULTCOLOR)));
  if (!picture) return;
  // The tray gets the new handle before the assignment below would free an older picture. The
  // handle must stay owned by trayPicture_ while the tray uses it.
  tray_.setIcon(picture.get());
  trayPicture_ = std::move(picture);
}

// --- Keyboard lights --------------------------------------------------------

bool Win32Platform::openKeyboardLights() {
  // A failed open leaves lights_ null, and the three functions below then do nothing or report
  // failure.
  lights_ = KeyboardClassLights::open();
  return lights_ != nullptr;
}

std::optional<uint32_t> Win32Platform::queryKeyboardLights() {
  return lights_ ? lights_->query() : std::nullopt;
}

bool Win32Platform::setKeyboardLights(uint32_t flags) { return lights_ && lights_->set(flags); }

void Win32Platform::closeKeyboardLights() {
  if (!lights_) return;
  // The lights are handed back with the current lock-key states while the device is still open;
  // only then is it released.
  lights_->handBack(lockStates());
  lights_.reset();
}

std::optional<uint32_t> Win32Platform::lockStates() const { return lockKeyStates(); }

// --- Shell ------------------------------------------------------------------

void Win32Platform::openWebAddress(std::string_view url) {
  if (url.empty()) return;
  // No verb: the system's default action for the address.
  ShellExecuteW(nullptr, nullptr, wideFromUtf8(url).c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED);
}

bool Win32Platform::messageBox(std::string_view text, std::string_view caption) {
  // MessageBoxW runs a message loop of its own until the user answers, and this object lasts
  // exactly as long.
  const ModalLoop modal(*this);
  // The box has no owner window, so it can also be shown before the player's window exists or
  // after it has gone.
  return MessageBoxW(nullptr, wideFromUtf8(text).c_str(), wideFromUtf8(caption).c_str(), MB_OK) != 0;
}

}  // namespace larkspin::win32
