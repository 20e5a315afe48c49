// The system's layered-window updates, looked up by name in user32.dll once
// at start. Where the system does not offer UpdateLayeredWindow the pointer
// stays null and the player falls back to an opaque window cut to a region.
// UpdateLayeredWindowIndirect (Vista and later) takes a dirty rectangle, so
// a frame that changed a little hands the system only that part; without
// it every frame updates the whole window.
//
// The module handle is kept for as long as the pointers may be called and
// released afterwards.
#pragma once

#include "platform/win32/Win32Handles.h"

#include <windows.h>

namespace larkspin::win32 {

using UpdateLayeredWindowFn = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD);
using UpdateLayeredWindowIndirectFn = BOOL(WINAPI*)(HWND, const UPDATELAYEREDWINDOWINFO*);

class LayeredWindowApi {
 public:
  LayeredWindowApi();

  // Null when the system has no layered windows.
  [[nodiscard]] UpdateLayeredWindowFn updateLayeredWindow() const { return update_; }
  // Null on systems older than Vista.
  [[nodiscard]] UpdateLayeredWindowIndirectFn updateLayeredWindowIndirect() const { return updateIndirect_; }

 private:
  ModuleHandle user32_;
  UpdateLayeredWindowFn update_ = nullptr;
  UpdateLayeredWindowIndirectFn updateIndirect_ = nullptr;
};

}  // namespace larkspin::win32
