#include "platform/win32/Win32Platform.h"

#include "platform/win32/KeyboardClassLights.h"
#include "platform/win32/WideText.h"
#include "platform/win32/WindowRegion.h"

#include <objbase.h>
#include <shellapi.h>

namespace larkspin::win32 {

namespace {

// The program's own resources (see the resource script).
constexpr WORD kIconResource = 101;
constexpr WORD kHandCursorResource = 106;

}  // namespace

Win32Platform::Win32Platform() : instance_(GetModuleHandleA(nullptr)) {
  // The shell may hand the web address to COM objects; they want a
  // single-threaded apartment on the thread that calls it.
  comInitialised_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
  icon_ = LoadIconA(instance_, MAKEINTRESOURCEA(kIconResource));
  if (icon_ == nullptr) icon_ = LoadIconA(nullptr, IDI_APPLICATION);
  arrowCursor_ = LoadCursorA(nullptr, IDC_ARROW);
  handCursor_ = LoadCursorA(instance_, MAKEINTRESOURCEA(kHandCursorResource));
  if (handCursor_ == nullptr) handCursor_ = LoadCursorA(nullptr, IDC_HAND);
  createPostWindow();
}

Win32Platform::~Win32Platform() {
  // The window procedure is the core's; it may be gone already.
  proc_ = nullptr;
  tick_ = nullptr;
  destroyWindow();
  if (timer_ != 0) KillTimer(nullptr, timer_);
  postWindow_.reset();
  lights_.reset();
  if (comInitialised_) CoUninitialize();
}

// --- The window -------------------------------------------------------------

bool Win32Platform::createWindow(const WindowSpec& spec) {
  if (windowExists() || spec.width <= 0 || spec.height <= 0) return false;
  WNDCLASSA windowClass{};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = mainWindowProc;
  windowClass.hInstance = instance_;
  windowClass.hIcon = icon_;
  windowClass.hCursor = arrowCursor_;
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOWFRAME + 1));
  windowClass.lpszClassName = spec.className.c_str();
  // A second window of the process finds the class registered already.
  (void)RegisterClassA(&windowClass);

  picture_ = DibSection::create(spec.width, spec.height);
  if (!picture_) return false;
  const DWORD extendedStyle = layered() ? WS_EX_LAYERED : WS_EX_APPWINDOW;
  DWORD style = WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  if (spec.visibleAtCreation) style |= WS_VISIBLE;
  // The window procedure learns its platform from the creation data and
  // handles WM_CREATE inside this call.
  HWND made = CreateWindowExA(extendedStyle, spec.className.c_str(), spec.title.c_str(), style, 0, 0, spec.width,
                              spec.height, nullptr, nullptr, instance_, this);
  if (made == nullptr) {
    window_ = nullptr;
    picture_.reset();
    return false;
  }
  return true;
}

void Win32Platform::destroyWindow() {
  if (HWND window = window_.load(); window != nullptr) DestroyWindow(window);
}

bool Win32Platform::windowExists() const {
  HWND window = window_.load();
  return window != nullptr && IsWindow(window) != FALSE;
}

bool Win32Platform::windowVisible() const { return windowExists() && IsWindowVisible(window()) != FALSE; }

bool Win32Platform::windowMinimised() const {
  return windowExists() && (static_cast<DWORD>(GetWindowLongA(window(), GWL_STYLE)) & WS_MINIMIZE) != 0;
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

// --- Presentation -----------------------------------------------------------

void Win32Platform::present(PixelView picture, uint8_t opacity) {
  const UpdateLayeredWindowFn update = layeredApi_.updateLayeredWindow();
  if (update == nullptr || !picture_ || !windowExists() || !picture.valid()) return;
  picture_->copyFrom(picture);
  BLENDFUNCTION blend{AC_SRC_OVER, 0, opacity, AC_SRC_ALPHA};
  SIZE size{picture_->width(), picture_->height()};
  POINT origin{0, 0};
  (void)update(window(), nullptr, nullptr, &size, picture_->dc(), &origin, 0, &blend, ULW_ALPHA);
}

void Win32Platform::presentOpaque(PixelView picture) {
  if (!picture_ || !windowExists() || !picture.valid()) return;
  picture_->copyFrom(picture);
  const WindowDc target(window());
  if (target.get() == nullptr) return;
  BitBlt(target.get(), 0, 0, picture_->width(), picture_->height(), picture_->dc(), 0, 0, SRCCOPY);
}

void Win32Platform::setShape(std::span<const RowRun> runs) {
  if (!windowExists() || !picture_) return;
  RegionHandle region = regionFromRuns(runs, picture_->width(), picture_->height());
  // On success the window owns the region.
  if (SetWindowRgn(window(), region.get(), FALSE) != 0) (void)region.release();
}

// --- Pointer ----------------------------------------------------------------

ScreenPoint Win32Platform::pointerPosition() const {
  POINT point{};
  if (GetCursorPos(&point) == FALSE) return {};
  return {point.x, point.y};
}

ScreenPoint Win32Platform::clientOrigin() const {
  POINT origin{0, 0};
  if (windowExists()) ClientToScreen(window(), &origin);
  return {origin.x, origin.y};
}

void Win32Platform::setCapture() {
  if (windowExists()) SetCapture(window());
}

void Win32Platform::releaseCapture() {
  if (hasCapture()) ReleaseCapture();
}

bool Win32Platform::hasCapture() const { return windowExists() && GetCapture() == window(); }

void Win32Platform::setCursor(PointerCursor shape) {
  SetCursor(shape == PointerCursor::Hand ? handCursor_ : arrowCursor_);
}

// --- Notification-area icon -------------------------------------------------

bool Win32Platform::hasTray() const { return tray_.added(); }

void Win32Platform::onTaskbarCreated() {
  // The shell restarted and lost every icon. One that cannot come back must
  // not leave a hidden window with no way back to it.
  if (tray_.readd() || !windowExists() || windowVisible()) return;
  showWindow(ShowCommand::Show);
  showWindow(ShowCommand::Restore);
}

bool Win32Platform::addTrayIcon(std::string_view tip) { return windowExists() && tray_.add(window(), icon_, tip); }

// --- Keyboard lights --------------------------------------------------------

bool Win32Platform::openKeyboardLights() {
  lights_ = KeyboardClassLights::open();
  return lights_ != nullptr;
}

std::optional<uint32_t> Win32Platform::queryKeyboardLights() {
  return lights_ ? lights_->query() : std::nullopt;
}

bool Win32Platform::setKeyboardLights(uint32_t flags) { return lights_ && lights_->set(flags); }

void Win32Platform::closeKeyboardLights() {
  if (!lights_) return;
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
  return MessageBoxW(nullptr, wideFromUtf8(text).c_str(), wideFromUtf8(caption).c_str(), MB_OK) != 0;
}

}  // namespace larkspin::win32
