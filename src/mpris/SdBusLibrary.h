// sd-bus, the session-bus library of libsystemd, loaded when the player
// first reaches for the bus (dlopen of libsystemd.so.0) instead of linked:
// the player then starts on a desktop without it, where everything that
// speaks on the bus (the MPRIS service; a StatusNotifierItem) is simply off.
//
// Code that speaks on the bus includes <systemd/sd-bus.h> for its types and
// macros and calls every function through the table:
//
//   const SdBusLibrary* sd = SdBusLibrary::system().library.get();
//   if (sd != nullptr && sd->sd_bus_open_user(&bus) >= 0) ...
//
// Each member keeps the C function's name and type (decltype of its
// declaration), so a call reads as the sd-bus manual writes it. A direct
// call of an sd_bus_ function does not link (the player links no
// libsystemd), and so does not go unnoticed. One macro of the header names
// the library itself: SD_BUS_VTABLE_START puts the address of its data
// symbol sd_bus_object_vtable_format into a vtable's start entry, by which
// libsystemd knows the entries' newer layout (with argument names). Build
// vtables with vtable() instead, which takes that address from the loaded
// library; never define a copy of the symbol (its address is not the
// library's).
//
// Threads: the table is read-only once loaded; any thread may use it (each
// bus connection stays on the thread that uses it, as sd-bus requires).
#pragma once

#include "platform/linux/LoadedLibrary.h"

#include <systemd/sd-bus.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace larkspin::mpris {

// Every function the player calls. A library that lacks one of them is not
// used at all: whatever needs a function, add it here, and the library
// versions without it turn the bus off rather than fail halfway.
#define LARKSPIN_SD_BUS_FUNCTIONS(X)        \
  X(sd_bus_open_user)                       \
  X(sd_bus_flush_close_unref)               \
  X(sd_bus_get_fd)                          \
  X(sd_bus_get_events)                      \
  X(sd_bus_get_timeout)                     \
  X(sd_bus_process)                         \
  X(sd_bus_add_object_vtable)               \
  X(sd_bus_slot_unref)                      \
  X(sd_bus_request_name_async)              \
  X(sd_bus_emit_signal)                     \
  X(sd_bus_emit_properties_changed_strv)    \
  X(sd_bus_reply_method_return)             \
  X(sd_bus_error_set)                       \
  X(sd_bus_message_get_member)              \
  X(sd_bus_message_is_method_error)         \
  X(sd_bus_message_read)                    \
  X(sd_bus_message_append)                  \
  X(sd_bus_message_open_container)          \
  X(sd_bus_message_close_container)         \
  X(sd_bus_message_enter_container)         \
  X(sd_bus_message_append_array)            \
  X(sd_bus_release_name_async)              \
  X(sd_bus_call_method_async)               \
  X(sd_bus_add_match_async)

class SdBusLibrary;

// What loading gave: the library, or why there is none.
struct SdBusLoad {
  std::unique_ptr<const SdBusLibrary> library;  // null when it cannot be used
  std::string problem;  // in words, when library is null: the file or the symbol missing
};

class SdBusLibrary {
 public:
  // The file name the system's libsystemd goes by (its soname).
  static constexpr const char* kSystemFileName = "libsystemd.so.0";

  // libsystemd.so.0, loaded by the first call (any thread; later calls wait
  // for the first) and kept until the process ends.
  [[nodiscard]] static const SdBusLoad& system();

  // Opens the library `fileName` and looks up every function of the table
  // and the vtable format symbol; a new handle each time.
  [[nodiscard]] static SdBusLoad load(const char* fileName);

  SdBusLibrary(const SdBusLibrary&) = delete;
  SdBusLibrary& operator=(const SdBusLibrary&) = delete;
  ~SdBusLibrary() = default;

  // A vtable to register with sd_bus_add_object_vtable: the start entry
  // SD_BUS_VTABLE_START(flags) would make, pointing at this library's
  // format symbol, then `members` (SD_BUS_METHOD, SD_BUS_PROPERTY, ... and
  // SD_BUS_VTABLE_END last), with every unused byte 0 as sd-bus requires.
  // It must stay alive, and unmoved, while its object is registered.
  [[nodiscard]] std::vector<sd_bus_vtable> vtable(std::span<const sd_bus_vtable> members,
                                                  uint64_t flags = 0) const;

#define LARKSPIN_SD_BUS_MEMBER(name) decltype(&::name) name = nullptr;
  LARKSPIN_SD_BUS_FUNCTIONS(LARKSPIN_SD_BUS_MEMBER)
#undef LARKSPIN_SD_BUS_MEMBER

  // The address of the library's sd_bus_object_vtable_format.
  [[nodiscard]] const unsigned* vtableFormat() const { return vtableFormat_; }

 private:
  SdBusLibrary() = default;

  LoadedLibraryHandle handle_;
  const unsigned* vtableFormat_ = nullptr;
};

}  // namespace larkspin::mpris
