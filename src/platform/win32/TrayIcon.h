// The notification-area icon (Shell_NotifyIconA): the program icon with a
// tip, whose mouse messages come back to the main window as WM_USER with the
// mouse message in lParam. When the shell restarts (Explorer broadcasts
// "TaskbarCreated") the icons are gone; the window procedure then calls
// readd() and the icon comes back with its tip.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace larkspin::win32 {

// The icon's callback message: WM_USER.
inline constexpr UINT kTrayCallbackMessage = WM_USER;

class TrayIcon {
 public:
  TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;
  ~TrayIcon() { remove(); }

  // Adds the icon for `window`, or changes its tip when it is there already.
  // False when the shell refuses it.
  bool add(HWND window, HICON icon, std::string_view tip);
  void remove();
  // After a shell restart: adds the icon again if it was there. False when
  // it was and could not come back (it then counts as removed).
  bool readd();

  [[nodiscard]] bool added() const { return window_ != nullptr; }
  // The message the shell broadcasts when its notification area is (re)made.
  [[nodiscard]] UINT taskbarCreatedMessage() const { return taskbarCreated_; }

 private:
  [[nodiscard]] bool notify(DWORD action);

  UINT taskbarCreated_ = 0;
  HWND window_ = nullptr;
  HICON icon_ = nullptr;
  std::string tip_;
};

}  // namespace larkspin::win32
