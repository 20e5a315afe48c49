// The system's layered-window update, looked up by name in user32.dll once
// at start. Where the system does not offer it the pointer stays null and
// the player falls back to an opaque window cut to a region.
//
// The module handle is kept for as long as the pointer may be called and
// released afterwards.
#pragma once

#include "platform/win32/Win32Handles.h"

#include <windows.h>

namespace larkspin::win32 {

using UpdateLayeredWindowFn = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD);

class LayeredWindowApi {
 public:
  LayeredWindowApi();

  // Null when the system has no layered windows.
  [[nodiscard]] UpdateLayeredWindowFn updateLayeredWindow() const { return update_; }

 private:
  ModuleHandle user32_;
  UpdateLayeredWindowFn update_ = nullptr;
};

}  // namespace larkspin::win32
