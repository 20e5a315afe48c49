// The DPI the system draws a window at, for the window's integer scale
// (DisplayScale.h). The program declares itself aware of each monitor's DPI
// (in its manifest, and here for builds run without it), so Windows no
// longer stretches the window blurrily: the backend enlarges the picture
// itself, exactly.
//
// The calls came with Windows 10 (1607, 1703) and are looked up by name:
// on older systems the process stays as its manifest made it and the DPI is
// the desktop's logical pixels per inch.
#pragma once

#include "platform/win32/Win32Handles.h"

#include <windows.h>

namespace larkspin::win32 {

class DisplayDpi {
 public:
  DisplayDpi();

  // Per-monitor awareness (version 2 where the system has it) unless the
  // manifest settled the matter already.
  void declarePerMonitorAwareness() const;

  // The DPI `window` is drawn at now; the desktop's without the call, 96
  // when nothing can be asked.
  [[nodiscard]] UINT windowDpi(HWND window) const;
  // The DPI of the primary monitor, where the notification area sits.
  [[nodiscard]] UINT systemDpi() const;

 private:
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  using GetDpiForSystemFn = UINT(WINAPI*)();
  using SetAwarenessContextFn = BOOL(WINAPI*)(HANDLE);

  ModuleHandle user32_;
  GetDpiForWindowFn dpiForWindow_ = nullptr;
  GetDpiForSystemFn dpiForSystem_ = nullptr;
  SetAwarenessContextFn setAwarenessContext_ = nullptr;
};

}  // namespace larkspin::win32
