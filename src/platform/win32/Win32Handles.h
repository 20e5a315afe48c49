// Owning wrappers for the Win32 objects the backend holds: each closes its
// object with the one call that object needs, exactly once.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

namespace larkspin::win32 {

struct GdiObjectDeleter {
  void operator()(void* object) const noexcept { DeleteObject(static_cast<HGDIOBJ>(object)); }
};
struct MemoryDcDeleter {
  void operator()(HDC dc) const noexcept { DeleteDC(dc); }
};
struct KernelHandleDeleter {
  void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};
struct ModuleDeleter {
  void operator()(HMODULE module) const noexcept { FreeLibrary(module); }
};
struct IconDeleter {
  void operator()(HICON icon) const noexcept { DestroyIcon(icon); }
};
struct WindowDeleter {
  void operator()(HWND window) const noexcept { DestroyWindow(window); }
};

using BitmapHandle = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiObjectDeleter>;
using RegionHandle = std::unique_ptr<std::remove_pointer_t<HRGN>, GdiObjectDeleter>;
using MemoryDc = std::unique_ptr<std::remove_pointer_t<HDC>, MemoryDcDeleter>;
using KernelHandle = std::unique_ptr<void, KernelHandleDeleter>;
using ModuleHandle = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleDeleter>;
using WindowHandle = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDeleter>;
// An icon of the program's own made at a chosen size (LoadImageW without
// LR_SHARED), which its maker destroys.
using IconHandle = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;

// A window's device context, borrowed from the system (GetWindowDC) and
// given back (ReleaseDC) when this goes out of scope.
class WindowDc {
 public:
  explicit WindowDc(HWND window) : window_(window), dc_(GetWindowDC(window)) {}
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  ~WindowDc() {
    if (dc_ != nullptr) ReleaseDC(window_, dc_);
  }
  [[nodiscard]] HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

}  // namespace larkspin::win32
