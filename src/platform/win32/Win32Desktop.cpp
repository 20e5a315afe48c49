// The Windows backend among other windows: the pop-up menu, and the one
// player per user session that a later start hands over to.
#include "platform/win32/WideText.h"
#include "platform/win32/Win32Platform.h"

#include <string>

namespace larkspin::win32 {

namespace {

// Session-local: one player per logged-in user and desktop session.
constexpr const wchar_t* kInstanceMutexName = L"Local\\LarkspinPlayer";

struct MenuDeleter {
  void operator()(HMENU menu) const noexcept { DestroyMenu(menu); }
};
using MenuHandle = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDeleter>;

// The message-only window of a player in another process, or null.
[[nodiscard]] HWND otherPlayersPostWindow() {
  const DWORD self = GetCurrentProcessId();
  HWND candidate = nullptr;
  while ((candidate = FindWindowExW(HWND_MESSAGE, candidate, kPostWindowClass, nullptr)) != nullptr) {
    DWORD owner = 0;
    GetWindowThreadProcessId(candidate, &owner);
    if (owner != self) return candidate;
  }
  return nullptr;
}

}  // namespace

void Win32Platform::showMenu(std::span<const MenuItem> items, ScreenPoint at) {
  if (!windowExists() || items.empty()) return;
  const MenuHandle menu(CreatePopupMenu());
  if (!menu) return;
  for (const MenuItem& item : items) {
    const std::wstring label = wideFromUtf8(item.label);
    AppendMenuW(menu.get(), MF_STRING, item.id, label.c_str());
  }
  // The menu closes when the user clicks elsewhere only if the window is
  // in the foreground while it shows.
  HWND owner = window();
  SetForegroundWindow(owner);
  const ModalLoop modal(*this);
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON,
                                                       at.x, at.y, 0, owner, nullptr));
  PostMessageA(owner, WM_NULL, 0, 0);
  if (chosen != 0) postMessage(Message::Command, chosen, 0);
}

bool Win32Platform::handOffToRunningPlayer() {
  instanceMutex_.reset(CreateMutexW(nullptr, FALSE, kInstanceMutexName));
  if (!instanceMutex_ || GetLastError() != ERROR_ALREADY_EXISTS) return false;
  HWND running = otherPlayersPostWindow();
  if (running == nullptr) {
    // Its player is still starting or already ending: run beside it.
    return false;
  }
  DWORD runningProcess = 0;
  GetWindowThreadProcessId(running, &runningProcess);
  // This process got the user's double-click; it may let the other one
  // take the foreground.
  AllowSetForegroundWindow(runningProcess);
  PostMessageA(running, kRaisePlayerMessage, 0, 0);
  instanceMutex_.reset();
  return true;
}

void Win32Platform::onRaiseRequest() {
  (void)deliver(Message::SysCommand, SysCommand::Restore, 0);
  if (HWND main = window(); main != nullptr) SetForegroundWindow(main);
}

}  // namespace larkspin::win32
