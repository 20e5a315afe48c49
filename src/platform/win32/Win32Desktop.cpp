// The Windows backend among other windows: the pop-up menu, and the one
// player per disk that a later start hands over to.
//
// A later start finds the running player by its message-only window and
// sends it its disk (WM_COPYDATA). The running player answers: the same
// disk, and it comes to the front (the later start ends); another disk, and
// it fades out and ends (the later start plays); or, while it is ending
// itself, nothing, and the later start looks further.
#include "platform/win32/WideText.h"
#include "platform/win32/Win32Platform.h"

#include <string>

namespace larkspin::win32 {

namespace {

// Session-local: players of one logged-in user and desktop session.
constexpr const wchar_t* kInstanceMutexName = L"Local\\LarkspinPlayer";
// A player that does not answer within this long is taken as hung.
constexpr UINT kAnswerTimeoutMs = 5000;

// WM_COPYDATA's tag for a disk, and the running player's answers.
constexpr ULONG_PTR kDiskCopyTag = 0x4C41524B;  // "LARK"
constexpr LRESULT kNotAPlayer = 0;
constexpr LRESULT kSameDisk = 1;
constexpr LRESULT kOtherDisk = 2;

struct MenuDeleter {
  void operator()(HMENU menu) const noexcept { DestroyMenu(menu); }
};
using MenuHandle = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDeleter>;

// The message-only window of a player in another process after `after`
// (null: the first), or null.
[[nodiscard]] HWND otherPlayersPostWindow(HWND after) {
  const DWORD self = GetCurrentProcessId();
  HWND candidate = after;
  while ((candidate = FindWindowExW(HWND_MESSAGE, candidate, kPostWindowClass, nullptr)) != nullptr) {
    DWORD owner = 0;
    GetWindowThreadProcessId(candidate, &owner);
    if (owner != self) return candidate;
  }
  return nullptr;
}

// Whether the disk a later start sent is `disk`.
[[nodiscard]] bool diskNamed(std::wstring_view disk, const COPYDATASTRUCT& data) {
  if (data.dwData != kDiskCopyTag || data.lpData == nullptr || data.cbData % sizeof(wchar_t) != 0) return false;
  const std::wstring_view named(static_cast<const wchar_t*>(data.lpData), data.cbData / sizeof(wchar_t));
  // Windows' folder names ignore letter case.
  return CompareStringOrdinal(disk.data(), static_cast<int>(disk.size()), named.data(), static_cast<int>(named.size()),
                              TRUE) == CSTR_EQUAL;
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

bool Win32Platform::handOffToRunningPlayer(std::string_view disk) {
  disk_ = wideFromUtf8(disk);
  instanceMutex_.reset(CreateMutexW(nullptr, FALSE, kInstanceMutexName));
  if (!instanceMutex_ || GetLastError() != ERROR_ALREADY_EXISTS) return false;
  COPYDATASTRUCT data{};
  data.dwData = kDiskCopyTag;
  data.cbData = static_cast<DWORD>(disk_.size() * sizeof(wchar_t));
  data.lpData = disk_.data();
  for (HWND running = otherPlayersPostWindow(nullptr); running != nullptr;
       running = otherPlayersPostWindow(running)) {
    DWORD runningProcess = 0;
    GetWindowThreadProcessId(running, &runningProcess);
    // This process got the user's double-click; it may let the other one
    // take the foreground.
    AllowSetForegroundWindow(runningProcess);
    DWORD_PTR answer = kNotAPlayer;
    if (SendMessageTimeoutW(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                            kAnswerTimeoutMs, &answer) == 0) {
      continue;
    }
    if (answer == kSameDisk) {
      instanceMutex_.reset();
      return true;
    }
    if (answer == kOtherDisk) return false;
  }
  // None answered: the player is still starting or already ending; run
  // beside it.
  return false;
}

LRESULT Win32Platform::onDiskOfLaterStart(const COPYDATASTRUCT& data) {
  // A player started beside the others (--new-instance) takes no part.
  if (leaving_ || disk_.empty() || !windowExists()) return kNotAPlayer;
  if (diskNamed(disk_, data)) {
    onRaiseRequest();
    return kSameDisk;
  }
  leaving_ = true;
  // Posted: the later start's SendMessage waits for this answer.
  postMessage(Message::OtherDiskStarted, 0, 0);
  return kOtherDisk;
}

void Win32Platform::onRaiseRequest() {
  (void)deliver(Message::SysCommand, SysCommand::Restore, 0);
  if (HWND main = window(); main != nullptr) SetForegroundWindow(main);
}

}  // namespace larkspin::win32
