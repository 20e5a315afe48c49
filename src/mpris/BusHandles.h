// Owners for sd-bus objects: the bus connection and the slots that keep an
// object, a match or a pending call registered.
#pragma once

#include <systemd/sd-bus.h>

#include <memory>

namespace larkspin::mpris {

struct BusCloser {
  // Sends what is still queued, then lets go of the connection.
  void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
using BusPtr = std::unique_ptr<sd_bus, BusCloser>;

struct SlotReleaser {
  void operator()(sd_bus_slot* slot) const { sd_bus_slot_unref(slot); }
};
using SlotPtr = std::unique_ptr<sd_bus_slot, SlotReleaser>;

}  // namespace larkspin::mpris
