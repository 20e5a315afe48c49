/*
 * Finds a DPI by falling back step by step whenever a call is absent or answers 0: the window's,
 * the system's, the screen context's, and last kBaseDpi. The constructor looks the calls up once,
 * and a null pointer afterwards means that the system lacks the call. Awareness belongs before the
 * first window, since the DPI answers depend on it.
 */
#include "platform/win32/DisplayDpi.h"

#include "platform/DisplayScale.h"

namespace larkspin::win32 {

namespace {

// DPI_AWARENESS_CONTEXT values (windef.h), as handles.
const HANDLE kPerMonitorAwareV2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));
const HANDLE kPerMonitorAware = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-3));

template <typename Fn>
[[nodiscard]] Fn lookUp(HMODULE module, const char* name) {
  if (module == nullptr) return nullptr;
  // Fn must match the export's signature and calling convention exactly, as the casts hide a
  // mismatch from the compiler.
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

[[nodiscard]] UINT desktopLogicalDpi() {
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return kBaseDpi;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : kBaseDpi;
}

}  // namespace

DisplayDpi::DisplayDpi() : user32_(LoadLibraryA("user32.dll")) {
  dpiForWindow_ = lookUp<GetDpiForWindowFn>(user32_.get(), "GetDpiForWindow");
  dpiForSystem_ = lookUp<GetDpiForSystemFn>(user32_.get(), "GetDpiForSystem");
  setAwarenessContext_ = lookUp<SetAwarenessContextFn>(user32_.get(), "SetProcessDpiAwarenessContext");
}

void DisplayDpi::declarePerMonitorAwareness() const {
  if (setAwarenessContext_ == nullptr) return;
  // Refused (access denied) when the manifest has declared it already.
  if (setAwarenessContext_(kPerMonitorAwareV2) == FALSE) (void)setAwarenessContext_(kPerMonitorAware);
}

UINT DisplayDpi::windowDpi(HWND window) const {
  if (dpiForWindow_ != nullptr && window != nullptr) {
    // The call answers 0 for an invalid window handle, which then gets the system's DPI.
    if (const UINT dpi = dpiForWindow_(window); dpi != 0) return dpi;
  }
  return systemDpi();
}

UINT DisplayDpi::systemDpi() const {
  if (dpiForSystem_ != nullptr) {
    if (const UINT dpi = dpiForSystem_(); dpi != 0) return dpi;
  }
  return desktopLogicalDpi();
}

}  // namespace larkspin::win32
