// Owners for sd-bus objects: the bus connection and the slots that keep an
// object, a match or a pending call registered. Each holds the library it
// lets go through (which must outlive it; the system's stays for the life of
// the process).
#pragma once

#include "mpris/SdBusLibrary.h"

#include <memory>

namespace larkspin::mpris {

struct BusCloser {
  const SdBusLibrary* sd = nullptr;
  // Sends what is still queued, then lets go of the connection.
  void operator()(sd_bus* bus) const { sd->sd_bus_flush_close_unref(bus); }
};
using BusPtr = std::unique_ptr<sd_bus, BusCloser>;

struct SlotReleaser {
  const SdBusLibrary* sd = nullptr;
  void operator()(sd_bus_slot* slot) const { sd->sd_bus_slot_unref(slot); }
};
using SlotPtr = std::unique_ptr<sd_bus_slot, SlotReleaser>;

[[nodiscard]] inline BusPtr ownBus(const SdBusLibrary& sd, sd_bus* bus) { return BusPtr(bus, BusCloser{&sd}); }
[[nodiscard]] inline SlotPtr ownSlot(const SdBusLibrary& sd, sd_bus_slot* slot) {
  return SlotPtr(slot, SlotReleaser{&sd});
}

}  // namespace larkspin::mpris
