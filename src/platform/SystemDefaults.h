// What the system does with a window message the core passes on (see
// Platform::defaultWindowProc), in terms of the Platform's own operations,
// for backends that have no system to pass it to.
#pragma once

#include "platform/Platform.h"

namespace larkspin {

// Close destroys the window; the system commands Minimize and Restore
// iconify and restore it, Close sends Message::Close. Everything else
// does nothing. Returns 0, the result of every one of these.
inline intptr_t systemDefault(Platform& platform, Message message, uintptr_t wParam) {
  if (message == Message::Close) {
    platform.destroyWindow();
    return 0;
  }
  if (message != Message::SysCommand) return 0;
  // The low four bits of a system command are the system's own.
  switch (wParam & ~uintptr_t{0xF}) {
    case SysCommand::Minimize: platform.showWindow(ShowCommand::Minimize); break;
    case SysCommand::Restore: platform.showWindow(ShowCommand::Restore); break;
    case SysCommand::Close: (void)platform.sendMessage(Message::Close, 0, 0); break;
    default: break;
  }
  return 0;
}

}  // namespace larkspin
