// The message loop of the Windows backend, the window procedures, the
// posted functions and the frame clock.
#include "platform/DisplayScale.h"
#include "platform/win32/MessageWaits.h"
#include "platform/win32/Win32Platform.h"

namespace larkspin::win32 {

namespace {

// Sent to the message-only window: run the posted functions.
constexpr UINT kRunPostedMessage = WM_APP + 1;
constexpr UINT kOtherDiskMessage = static_cast<UINT>(Message::OtherDiskStarted);
static_assert(kOtherDiskMessage == WM_APP + 3 && kOtherDiskMessage != kRaisePlayerMessage);
// Messages handled in one pass of the loop at most, so that input that
// keeps coming cannot hold the frames up.
constexpr int kMessagesPerPass = 256;

// The timer callback has no window to find its platform through; the GUI
// thread's platform is kept here while its timer runs.
thread_local Win32Platform* t_timerOwner = nullptr;

[[nodiscard]] Win32Platform* platformOf(HWND window) {
  return reinterpret_cast<Win32Platform*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The messages the core's window procedure handles; every other one goes to
// DefWindowProcW here.
[[nodiscard]] bool coreMessage(UINT message) {
  switch (message) {
    case WM_CLOSE:
    case WM_SETCURSOR:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSCOMMAND:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_COMMAND:
    case kOtherDiskMessage:
    case kTrayCallbackMessage: return true;
    default: return false;
  }
}

// The mouse messages whose lParam is a client position.
[[nodiscard]] bool clientPointMessage(UINT message) {
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: return true;
    default: return false;
  }
}

}  // namespace

LRESULT CALLBACK Win32Platform::mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    auto* platform = static_cast<Win32Platform*>(creation->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(platform));
    platform->window_ = window;
  }
  Win32Platform* platform = platformOf(window);
  if (platform == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return platform->handleMessage(window, message, wParam, lParam);
}

LRESULT Win32Platform::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      onCreate(window);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_DESTROY:
      (void)deliver(Message::Destroy, 0, 0);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_NCDESTROY:
      tray_.remove();
      window_ = nullptr;
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_ERASEBKGND:
      // Every pixel comes from the picture (WM_PAINT); erasing first would
      // flash the class brush.
      if (picture_) return 1;
      break;
    case WM_PAINT:
      if (!layered()) {
        onPaint(window);
        return 0;
      }
      break;
    case WM_DPICHANGED:
      onDpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    // The system's own loops: a drag or a menu of the window menu.
    case WM_ENTERSIZEMOVE:
    case WM_ENTERMENULOOP: enterModalLoop(); break;
    case WM_EXITSIZEMOVE:
    case WM_EXITMENULOOP: leaveModalLoop(); break;
    default: break;
  }
  if (message == tray_.taskbarCreatedMessage() && message != 0) {
    onTaskbarCreated();
    return 0;
  }
  if (coreMessage(message) && proc_) {
    return deliver(static_cast<Message>(message), wParam, clientPointMessage(message) ? unscaledPoint(lParam) : lParam);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LPARAM Win32Platform::unscaledPoint(LPARAM lParam) const {
  if (scale_ == 1) return lParam;
  return packPointParam(unscaledCoordinate(pointParamX(lParam), scale_),
                        unscaledCoordinate(pointParamY(lParam), scale_));
}

void Win32Platform::onCreate(HWND window) {
  // The window menu offers neither sizing nor maximising.
  if (HMENU menu = GetSystemMenu(window, FALSE); menu != nullptr) {
    RemoveMenu(menu, SC_SIZE, MF_BYCOMMAND);
    RemoveMenu(menu, SC_MAXIMIZE, MF_BYCOMMAND);
  }
  // The window takes the scale of its monitor before the core sees it, so
  // that the core centres it at its real size.
  const int scale = scaleForDpi(dpi_.windowDpi(window));
  if (scale != 1) {
    if (std::optional<DibSection> section = DibSection::create(skinWidth_, skinHeight_, scale)) {
      picture_ = std::move(section);
      scale_ = scale;
      SetWindowPos(window, nullptr, 0, 0, picture_->width(), picture_->height(),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  (void)deliver(Message::Create, 0, 0);
}

void Win32Platform::onPaint(HWND window) {
  PAINTSTRUCT paint{};
  HDC target = BeginPaint(window, &paint);
  if (target != nullptr && picture_) {
    const RECT& area = paint.rcPaint;
    BitBlt(target, area.left, area.top, area.right - area.left, area.bottom - area.top, picture_->dc(), area.left,
           area.top, SRCCOPY);
  }
  EndPaint(window, &paint);
}

void Win32Platform::onDpiChanged(UINT dpi, const RECT& suggested) {
  // The system's suggestion scales the window by the DPI's ratio; the
  // window keeps a whole scale, at the suggested place.
  changeScale(scaleForDpi(dpi), {suggested.left, suggested.top});
}

void Win32Platform::enterModalLoop() {
  if (modalDepth_++ > 0 || timer_ != 0) return;
  t_timerOwner = this;
  // A thread timer: its messages carry no window, and the modal loop's
  // DispatchMessageW hands them to timerProc. Only meanwhile: outside, the
  // loop's own wait keeps the time, and a timer would wake it for nothing.
  timer_ = SetTimer(nullptr, 0, static_cast<UINT>(kTickPeriod.count()), timerProc);
}

void Win32Platform::leaveModalLoop() {
  if (modalDepth_ == 0 || --modalDepth_ > 0 || timer_ == 0) return;
  KillTimer(nullptr, timer_);
  timer_ = 0;
}

void CALLBACK Win32Platform::timerProc(HWND /*window*/, UINT /*message*/, UINT_PTR /*id*/, DWORD /*time*/) {
  Win32Platform* platform = t_timerOwner;
  if (platform == nullptr || platform->pacer_ == nullptr || !platform->pacer_->takeDueTick()) return;
  platform->runTick();
}

void Win32Platform::runTick() {
  if (!windowExists() || !tick_) return;
  tickLog_.noteTick();
  // A copy: the tick may replace itself while it runs.
  const TickCallback tick = tick_;
  tick();
}

intptr_t Win32Platform::deliver(Message message, uintptr_t wParam, intptr_t lParam) {
  if (!windowExists() || !proc_) return 0;
  // A copy: the procedure may replace itself while it runs.
  const WindowProc proc = proc_;
  return proc(message, wParam, lParam);
}

void Win32Platform::runUntilWindowGone() {
  if (!windowExists()) return;
  MessageWaits waits;
  FramePacer pacer(waits, kTickPeriod);
  pacer_ = &pacer;
  // A quit message does not end the loop; the window's end does, on the
  // first pass after it.
  while (windowExists()) {
    if (ticksResting_) {
      // A hidden player's frames would change nothing until a message
      // comes: no timer wakes the thread meanwhile.
      waits.waitForMessage();
      ticksResting_ = false;
      dispatchWaitingMessages();
      pacer.restart();
      continue;
    }
    const bool tickDue = pacer.waitForTickOrMessage();
    dispatchWaitingMessages();
    if (!windowExists()) break;
    if (tickDue) runTick();
  }
  pacer_ = nullptr;
  tickLog_.write();
}

void Win32Platform::dispatchWaitingMessages() {
  MSG message{};
  for (int handled = 0; handled < kMessagesPerPass && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE;
       ++handled) {
    if (message.message == WM_QUIT) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
    if (!windowExists()) return;
  }
}

intptr_t Win32Platform::sendMessage(Message message, uintptr_t wParam, intptr_t lParam) {
  if (!windowExists()) return 0;
  return SendMessageW(window(), static_cast<UINT>(message), wParam, lParam);
}

void Win32Platform::postMessage(Message message, uintptr_t wParam, intptr_t lParam) {
  if (HWND window = window_.load(); window != nullptr) PostMessageW(window, static_cast<UINT>(message), wParam, lParam);
}

intptr_t Win32Platform::defaultWindowProc(Message message, uintptr_t wParam, intptr_t lParam) {
  if (!windowExists()) return 0;
  return DefWindowProcW(window(), static_cast<UINT>(message), wParam, lParam);
}

// --- Posted functions -------------------------------------------------------

void Win32Platform::createPostWindow() {
  WNDCLASSW postClass{};
  postClass.lpfnWndProc = postWindowProc;
  postClass.hInstance = instance_;
  postClass.lpszClassName = kPostWindowClass;
  (void)RegisterClassW(&postClass);
  postWindow_.reset(
      CreateWindowExW(0, kPostWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance_, nullptr));
  if (postWindow_) SetWindowLongPtrW(postWindow_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

LRESULT CALLBACK Win32Platform::postWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRunPostedMessage) {
    if (Win32Platform* platform = platformOf(window); platform != nullptr) (void)platform->posted_.runAll();
    return 0;
  }
  if (message == kRaisePlayerMessage) {
    if (Win32Platform* platform = platformOf(window); platform != nullptr) platform->onRaiseRequest();
    return 0;
  }
  if (message == WM_COPYDATA && lParam != 0) {
    Win32Platform* platform = platformOf(window);
    return platform != nullptr ? platform->onDiskOfLaterStart(*reinterpret_cast<const COPYDATASTRUCT*>(lParam)) : 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void Win32Platform::post(std::function<void()> fn) {
  posted_.post(std::move(fn));
  if (postWindow_) PostMessageW(postWindow_.get(), kRunPostedMessage, 0, 0);
}

}  // namespace larkspin::win32
