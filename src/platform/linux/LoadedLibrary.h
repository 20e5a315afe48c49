// A shared library opened while the player runs (dlopen) rather than
// linked, for what the player can do without: the session bus, RandR. The
// player then starts where the library is missing, and only the feature
// that needs it is off.
//
// The handle closes the library when its owner goes; whatever was looked up
// in it must go first.
#pragma once

#include <dlfcn.h>

#include <memory>
#include <string>

namespace larkspin {

struct LoadedLibraryCloser {
  void operator()(void* handle) const { dlclose(handle); }
};
using LoadedLibraryHandle = std::unique_ptr<void, LoadedLibraryCloser>;

// Opens a library by its file name, searched as the dynamic linker searches
// (the program's run path, LD_LIBRARY_PATH, the system's folders). Empty,
// with the dynamic linker's reason in `problem`, when it cannot be opened.
[[nodiscard]] inline LoadedLibraryHandle openLibrary(const char* fileName, std::string& problem) {
  LoadedLibraryHandle handle(dlopen(fileName, RTLD_NOW | RTLD_LOCAL));
  if (!handle) {
    const char* reason = dlerror();
    problem = reason != nullptr ? reason : std::string(fileName) + " cannot be opened";
  }
  return handle;
}

// Sets `address` to the symbol `name` of the library, as the pointer type
// it is declared with (a function's or a variable's); false, and `address`
// untouched, when the library has no such symbol.
template <typename Pointer>
[[nodiscard]] bool lookUpSymbol(void* library, const char* name, Pointer& address) {
  void* found = dlsym(library, name);
  if (found == nullptr) return false;
  address = reinterpret_cast<Pointer>(found);
  return true;
}

}  // namespace larkspin
