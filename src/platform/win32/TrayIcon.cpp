/*
 * Keeps one notification-area icon in step with what the program asked for. The window, icon and
 * tip are stored first, and notify builds each shell record from them, so an add that the shell
 * refused can be repeated later by readd without new arguments.
 */
#include "platform/win32/TrayIcon.h"

#include "platform/win32/WideText.h"

#include <algorithm>

namespace larkspin::win32 {

namespace {

// The record up to the 128-character tip and the balloon fields: every
// system since Windows 2000 takes it.
constexpr DWORD kRecordSize = NOTIFYICONDATAW_V2_SIZE;
constexpr size_t kTipUnits = 127;  // without the terminating zero

[[nodiscard]] bool highSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

}  // namespace

std::wstring trayTip(std::string_view utf8) {
  std::wstring tip = wideFromUtf8(utf8);
  if (tip.size() > kTipUnits) {
    tip.resize(kTipUnits);
    // The cut may have split a pair; its lone first half is dropped, leaving 126 units.
    if (highSurrogate(tip.back())) tip.pop_back();
  }
  return tip;
}

TrayIcon::TrayIcon(ShellNotifyFn shell) : shell_(shell), taskbarCreated_(RegisterWindowMessageW(L"TaskbarCreated")) {}

bool TrayIcon::notify(DWORD action) {
  NOTIFYICONDATAW data{};
  data.cbSize = kRecordSize;
  data.hWnd = window_;
  data.uID = 0;
  if (action != NIM_DELETE) {
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kTrayCallbackMessage;
    data.hIcon = icon_;
    std::copy_n(tip_.begin(), std::min(tip_.size(), std::size(data.szTip) - 1), data.szTip);
  }
  return shell_(action, &data) != FALSE;
}

bool TrayIcon::add(HWND window, HICON icon, std::string_view tip) {
  if (window == nullptr) return false;
  // The shell knows an icon by its window and number, so the old window's icon is deleted while
  // window_ still names it.
  if (window_ != window) remove();
  window_ = window;
  tip_ = trayTip(tip);
  icon_ = icon;
  // If the change fails, the shell may have lost the icon, so it is added afresh.
  if (shown_ && notify(NIM_MODIFY)) return true;
  shown_ = notify(NIM_ADD);
  return shown_;
}

void TrayIcon::remove() {
  if (window_ == nullptr) return;
  if (shown_) (void)notify(NIM_DELETE);
  window_ = nullptr;
  shown_ = false;
}

bool TrayIcon::readd() {
  if (window_ == nullptr) return true;
  shown_ = notify(NIM_ADD);
  return shown_;
}

void TrayIcon::setIcon(HICON icon) {
  icon_ = icon;
  if (shown_) (void)notify(NIM_MODIFY);
}

}  // namespace larkspin::win32
