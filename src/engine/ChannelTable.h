// ChannelTable: the live channels by handle, shared by the control side and
// the mixer.
//
// Each slot has its own mutex. The control side locks it (blocking) for one
// operation; the mixer only try-locks it and skips the channel for that
// block when the control side holds it, so the mixer never waits. Handles
// carry the slot index in their low bits and a serial number above, so a
// handle is not reused until the serial wraps (2^26 loads).
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>

#include "audio/AudioEngine.h"
#include "engine/Channel.h"

namespace larkspin::engine {

inline constexpr std::size_t kMaxChannels = 64;

class ChannelTable {
 public:
  ChannelTable() = default;
  ChannelTable(const ChannelTable&) = delete;
  ChannelTable& operator=(const ChannelTable&) = delete;

  // Takes the channel into a free slot; kNoChannel when all are taken.
  [[nodiscard]] ChannelHandle insert(std::unique_ptr<Channel> channel);

  // Takes the channel of handle h out when it is of the given kind; null
  // otherwise. The caller destroys it, outside every lock.
  [[nodiscard]] std::unique_ptr<Channel> remove(ChannelHandle h, ChannelKind kind);

  // Runs f(Channel&) under h's slot lock; false (f not run) for a bad handle.
  template <class F>
  bool with(ChannelHandle h, F&& f) {
    Slot& slot = slots_[h % kMaxChannels];
    const std::lock_guard lock(slot.mutex);
    if (h == kNoChannel || slot.handle != h || !slot.channel) return false;
    f(*slot.channel);
    return true;
  }

  // Mixer side: runs f(handle, Channel&) for each live channel whose slot
  // is free to take at once.
  template <class F>
  void forEachAvailable(F&& f) noexcept {
    for (Slot& slot : slots_) {
      if (!slot.occupied.load(std::memory_order_acquire)) continue;
      const std::unique_lock lock(slot.mutex, std::try_to_lock);
      if (lock.owns_lock() && slot.channel) f(slot.handle, *slot.channel);
    }
  }

 private:
  struct Slot {
    std::mutex mutex;
    ChannelHandle handle = kNoChannel;    // guarded by mutex
    std::unique_ptr<Channel> channel;     // guarded by mutex
    std::atomic<bool> occupied = false;   // a hint that spares the mixer empty slots
  };

  [[nodiscard]] ChannelHandle nextHandle(std::size_t index) noexcept;

  std::array<Slot, kMaxChannels> slots_;
  std::atomic<std::uint32_t> serial_ = 0;
};

}  // namespace larkspin::engine
