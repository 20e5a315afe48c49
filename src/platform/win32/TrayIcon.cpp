#include "platform/win32/TrayIcon.h"

#include <shellapi.h>

#include <algorithm>
#include <cstring>

namespace larkspin::win32 {

TrayIcon::TrayIcon() : taskbarCreated_(RegisterWindowMessageA("TaskbarCreated")) {}

bool TrayIcon::notify(DWORD action) {
  // The first form of the record: its size, window, id 0, and a 64-byte tip.
  NOTIFYICONDATAA data{};
  data.cbSize = NOTIFYICONDATAA_V1_SIZE;
  data.hWnd = window_;
  data.uID = 0;
  if (action != NIM_DELETE) {
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kTrayCallbackMessage;
    data.hIcon = icon_;
    const size_t length = std::min(tip_.size(), sizeof(data.szTip) - 1);
    std::memcpy(data.szTip, tip_.data(), length);
  }
  return Shell_NotifyIconA(action, &data) != FALSE;
}

bool TrayIcon::add(HWND window, HICON icon, std::string_view tip) {
  if (window == nullptr) return false;
  tip_ = std::string(tip);
  icon_ = icon;
  if (window_ == window) return notify(NIM_MODIFY);
  remove();
  window_ = window;
  if (notify(NIM_ADD)) return true;
  window_ = nullptr;
  return false;
}

void TrayIcon::remove() {
  if (window_ == nullptr) return;
  (void)notify(NIM_DELETE);
  window_ = nullptr;
}

bool TrayIcon::readd() {
  if (window_ == nullptr || notify(NIM_ADD)) return true;
  window_ = nullptr;
  return false;
}

}  // namespace larkspin::win32
