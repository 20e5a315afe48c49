// The message loop of the Windows backend, the window procedures, the
// posted functions and the frame timer.
#include "platform/win32/Win32Platform.h"

namespace larkspin::win32 {

namespace {

// Sent to the message-only window: run the posted functions.
constexpr UINT kRunPostedMessage = WM_APP + 1;

// The timer callback has no window to find its platform through; the GUI
// thread's platform is kept here while its timer runs.
thread_local Win32Platform* t_timerOwner = nullptr;

[[nodiscard]] Win32Platform* platformOf(HWND window) {
  return reinterpret_cast<Win32Platform*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// The messages the core's window procedure handles; every other one goes to
// DefWindowProcA here.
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
    case kTrayCallbackMessage: return true;
    default: return false;
  }
}

}  // namespace

LRESULT CALLBACK Win32Platform::mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    auto* platform = static_cast<Win32Platform*>(creation->lpCreateParams);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(platform));
    platform->window_ = window;
  }
  Win32Platform* platform = platformOf(window);
  if (platform == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  return platform->handleMessage(window, message, wParam, lParam);
}

LRESULT Win32Platform::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      onCreate(window);
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_DESTROY:
      (void)deliver(Message::Destroy, 0, 0);
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_NCDESTROY:
      tray_.remove();
      window_ = nullptr;
      SetWindowLongPtrA(window, GWLP_USERDATA, 0);
      return DefWindowProcA(window, message, wParam, lParam);
    default: break;
  }
  if (message == tray_.taskbarCreatedMessage() && message != 0) {
    onTaskbarCreated();
    return 0;
  }
  if (coreMessage(message) && proc_) return deliver(static_cast<Message>(message), wParam, lParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

void Win32Platform::onCreate(HWND window) {
  // The window menu offers neither sizing nor maximising.
  if (HMENU menu = GetSystemMenu(window, FALSE); menu != nullptr) {
    RemoveMenu(menu, SC_SIZE, MF_BYCOMMAND);
    RemoveMenu(menu, SC_MAXIMIZE, MF_BYCOMMAND);
  }
  (void)deliver(Message::Create, 0, 0);
  if (windowExists()) startTimer();
}

void Win32Platform::startTimer() {
  if (timer_ != 0) return;
  t_timerOwner = this;
  // A thread timer: its messages carry no window, and DispatchMessageA hands
  // them to timerProc, also inside modal loops.
  timer_ = SetTimer(nullptr, 0, static_cast<UINT>(kTickPeriod.count()), timerProc);
}

void CALLBACK Win32Platform::timerProc(HWND /*window*/, UINT /*message*/, UINT_PTR /*id*/, DWORD /*time*/) {
  Win32Platform* platform = t_timerOwner;
  if (platform == nullptr || !platform->windowExists() || !platform->tick_) return;
  // A copy: the tick may replace itself while it runs.
  const TickCallback tick = platform->tick_;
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
  // GetMessageA's 0 (a quit message) does not end the loop; the window's
  // end does, on the first pass after it.
  bool running = true;
  MSG message{};
  while (running) {
    if (GetMessageA(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    if (!windowExists()) {
      running = false;
    } else if (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE) != FALSE) {
      continue;
    }
  }
}

intptr_t Win32Platform::sendMessage(Message message, uintptr_t wParam, intptr_t lParam) {
  if (!windowExists()) return 0;
  return SendMessageA(window(), static_cast<UINT>(message), wParam, lParam);
}

void Win32Platform::postMessage(Message message, uintptr_t wParam, intptr_t lParam) {
  if (HWND window = window_.load(); window != nullptr) PostMessageA(window, static_cast<UINT>(message), wParam, lParam);
}

intptr_t Win32Platform::defaultWindowProc(Message message, uintptr_t wParam, intptr_t lParam) {
  if (!windowExists()) return 0;
  return DefWindowProcA(window(), static_cast<UINT>(message), wParam, lParam);
}

// --- Posted functions -------------------------------------------------------

void Win32Platform::createPostWindow() {
  WNDCLASSA postClass{};
  postClass.lpfnWndProc = postWindowProc;
  postClass.hInstance = instance_;
  postClass.lpszClassName = kPostWindowClass;
  (void)RegisterClassA(&postClass);
  postWindow_.reset(
      CreateWindowExA(0, kPostWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance_, nullptr));
  if (postWindow_) SetWindowLongPtrA(postWindow_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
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
  return DefWindowProcA(window, message, wParam, lParam);
}

void Win32Platform::post(std::function<void()> fn) {
  posted_.post(std::move(fn));
  if (postWindow_) PostMessageA(postWindow_.get(), kRunPostedMessage, 0, 0);
}

}  // namespace larkspin::win32
