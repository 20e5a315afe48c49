// RandR's client library (libXrandr.so.2), loaded the first time the
// monitors are asked for rather than linked: a desktop without it still
// runs the player, which then takes the screen for one monitor.
//
// Each member keeps the C function's name and type, as <X11/extensions/
// Xrandr.h> declares it; call them through the table, never directly (the
// player links no libXrandr). GUI thread, like every X call of the player.
#pragma once

#include "platform/linux/LoadedLibrary.h"

#include <X11/extensions/Xrandr.h>

#include <memory>

namespace larkspin::x11 {

// The functions the monitor list needs (RandR 1.5's, of libXrandr 1.5 and
// later); a library without one of them is not used.
#define LARKSPIN_XRANDR_FUNCTIONS(X) \
  X(XRRQueryExtension)               \
  X(XRRQueryVersion)                 \
  X(XRRGetMonitors)                  \
  X(XRRFreeMonitors)

class XrandrLibrary {
 public:
  static constexpr const char* kSystemFileName = "libXrandr.so.2";

  // libXrandr.so.2, loaded by the first call and kept until the process
  // ends; null when it is missing or lacks a function.
  [[nodiscard]] static const XrandrLibrary* system();

  // Opens the library `fileName` and looks up every function; null when it
  // cannot be opened or lacks one.
  [[nodiscard]] static std::unique_ptr<const XrandrLibrary> load(const char* fileName);

  XrandrLibrary(const XrandrLibrary&) = delete;
  XrandrLibrary& operator=(const XrandrLibrary&) = delete;
  ~XrandrLibrary() = default;

#define LARKSPIN_XRANDR_MEMBER(name) decltype(&::name) name = nullptr;
  LARKSPIN_XRANDR_FUNCTIONS(LARKSPIN_XRANDR_MEMBER)
#undef LARKSPIN_XRANDR_MEMBER

 private:
  XrandrLibrary() = default;

  LoadedLibraryHandle handle_;
};

}  // namespace larkspin::x11
