/*
 * Loads libpulse at run time and fills the table of its functions by name, all of them or no table
 * at all.
 */
#include "engine/PulseLibrary.h"

#include <string>

namespace larkspin::engine {

const PulseLibrary* PulseLibrary::system() {
  // A failed load is kept as null too, so a missing library is not looked for again.
  static const std::unique_ptr<const PulseLibrary> loaded = load(kSystemFileName);
  return loaded.get();
}

std::unique_ptr<const PulseLibrary> PulseLibrary::load(const char* fileName) {
  // Without the library the sound goes through ALSA; there is nothing to
  // tell.
  std::string problem;
  LoadedLibraryHandle handle = openLibrary(fileName, problem);
  if (!handle) return nullptr;
  std::unique_ptr<PulseLibrary> library(new PulseLibrary());
#define LARKSPIN_PULSE_LOOK_UP(name) \
  if (!lookUpSymbol(handle.get(), #name, library->name)) return nullptr;
  LARKSPIN_PULSE_FUNCTIONS(LARKSPIN_PULSE_LOOK_UP)
#undef LARKSPIN_PULSE_LOOK_UP
  library->handle_ = std::move(handle);
  return library;
}

}  // namespace larkspin::engine
