// The notification-area icon (Shell_NotifyIconW, the record with the
// 128-character tip): the program icon with a tip, whose mouse messages
// come back to the main window as WM_USER with the mouse message in lParam.
//
// The icon that was asked for is remembered, shown or not: when the shell
// (re)makes its notification area it broadcasts "TaskbarCreated", and the
// window procedure then calls readd(), so an icon comes back after a shell
// restart, and one whose first add failed (the shell not up yet at log-in)
// is added once the shell is there.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <string_view>

namespace larkspin::win32 {

// The icon's callback message: WM_USER.
inline constexpr UINT kTrayCallbackMessage = WM_USER;

// The tip as the record holds it: UTF-16, at most 127 units, never ending
// in the first half of a surrogate pair.
[[nodiscard]] std::wstring trayTip(std::string_view utf8);

// Shell_NotifyIconW's signature: tests give a shell of their own.
using ShellNotifyFn = BOOL(WINAPI*)(DWORD action, PNOTIFYICONDATAW data);

class TrayIcon {
 public:
  explicit TrayIcon(ShellNotifyFn shell = Shell_NotifyIconW);
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;
  ~TrayIcon() { remove(); }

  // Asks for the icon of `window`, or changes its tip when it is there
  // already. False when the shell refuses it now; it is then added when the
  // shell comes (readd).
  bool add(HWND window, HICON icon, std::string_view tip);
  // Takes the icon away and forgets it.
  void remove();
  // After "TaskbarCreated": adds the icon again if one is asked for. False
  // when one is asked for and the shell refused it again.
  bool readd();
  // A new picture for the icon (another size for another DPI).
  void setIcon(HICON icon);

  // The icon sits in the notification area now.
  [[nodiscard]] bool added() const { return shown_; }
  // The message the shell broadcasts when its notification area is (re)made.
  [[nodiscard]] UINT taskbarCreatedMessage() const { return taskbarCreated_; }

 private:
  [[nodiscard]] bool notify(DWORD action);

  ShellNotifyFn shell_;
  UINT taskbarCreated_ = 0;
  HWND window_ = nullptr;  // the window the icon is asked for; null: none asked for
  bool shown_ = false;
  HICON icon_ = nullptr;
  std::wstring tip_;
};

}  // namespace larkspin::win32
