#include "platform/x11/XrandrLibrary.h"

#include <string>

namespace larkspin::x11 {

const XrandrLibrary* XrandrLibrary::system() {
  static const std::unique_ptr<const XrandrLibrary> loaded = load(kSystemFileName);
  return loaded.get();
}

std::unique_ptr<const XrandrLibrary> XrandrLibrary::load(const char* fileName) {
  // Without the library the player does what it does without the
  // extension; there is nothing to tell.
  std::string problem;
  LoadedLibraryHandle handle = openLibrary(fileName, problem);
  if (!handle) return nullptr;
  std::unique_ptr<XrandrLibrary> library(new XrandrLibrary());
#define LARKSPIN_XRANDR_LOOK_UP(name) \
  if (!lookUpSymbol(handle.get(), #name, library->name)) return nullptr;
  LARKSPIN_XRANDR_FUNCTIONS(LARKSPIN_XRANDR_LOOK_UP)
#undef LARKSPIN_XRANDR_LOOK_UP
  library->handle_ = std::move(handle);
  return library;
}

}  // namespace larkspin::x11
