#include "mpris/SdBusLibrary.h"

#include <cstring>

namespace larkspin::mpris {

namespace {

constexpr const char* kVtableFormatSymbol = "sd_bus_object_vtable_format";

[[nodiscard]] SdBusLoad refused(std::string problem) { return {nullptr, std::move(problem)}; }

}  // namespace

const SdBusLoad& SdBusLibrary::system() {
  static const SdBusLoad loaded = load(kSystemFileName);
  return loaded;
}

SdBusLoad SdBusLibrary::load(const char* fileName) {
  std::string problem;
  LoadedLibraryHandle handle = openLibrary(fileName, problem);
  if (!handle) return refused(std::move(problem));
  std::unique_ptr<SdBusLibrary> library(new SdBusLibrary());
  // The first name missing is the one told: a library that lacks one lacks
  // the version the player was written for.
#define LARKSPIN_SD_BUS_LOOK_UP(name)                                                   \
  if (!lookUpSymbol(handle.get(), #name, library->name)) {                               \
    return refused(std::string(fileName) + " has no " #name);                            \
  }
  LARKSPIN_SD_BUS_FUNCTIONS(LARKSPIN_SD_BUS_LOOK_UP)
#undef LARKSPIN_SD_BUS_LOOK_UP
  if (!lookUpSymbol(handle.get(), kVtableFormatSymbol, library->vtableFormat_)) {
    return refused(std::string(fileName) + " has no " + kVtableFormatSymbol);
  }
  library->handle_ = std::move(handle);
  return {std::move(library), {}};
}

std::vector<sd_bus_vtable> SdBusLibrary::vtable(std::span<const sd_bus_vtable> members, uint64_t flags) const {
  // Every byte of every entry is set, the unused parts of the unions to 0:
  // the start is cleared before it is filled in, the members are copied byte
  // for byte.
  sd_bus_vtable start;
  std::memset(&start, 0, sizeof start);
  start.type = _SD_BUS_VTABLE_START;
  start.flags = flags;
  start.x.start.element_size = sizeof(sd_bus_vtable);
  start.x.start.features = _SD_BUS_VTABLE_PARAM_NAMES;
  start.x.start.vtable_format_reference = vtableFormat_;
  std::vector<sd_bus_vtable> entries(members.size() + 1);
  std::memcpy(entries.data(), &start, sizeof start);
  if (!members.empty()) std::memcpy(entries.data() + 1, members.data(), members.size_bytes());
  return entries;
}

}  // namespace larkspin::mpris
