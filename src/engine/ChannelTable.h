// ChannelTable: the live channels by handle, shared by the control side and
// the mixer.
//
// Each slot has its own mutex, and both sides take it blocking, so the mixer
// never skips a channel: a block it left out would be a gap in the sound.
// The mixer holds a slot while it renders the channel's block. The control
// side holds it only for the channel operation itself, and every one of
// them is short: reading or setting a few fields, copying the spectrum
// window (2048 floats; the FFT runs outside), or a decoder's seek. The
// decoder is made before insert() and destroyed after remove(), outside the
// lock. So the mixer waits at most a few microseconds, or a seek, and the
// output's buffer (tens of milliseconds) covers that. A try-lock would spare
// the mixer even that wait, but then every control call that met a block
// would cost a block of silence; lock-free snapshots would need a second
// scheme for the calls that change a channel. Handles carry the slot index
// in their low bits and a serial number above, so a handle is not reused
// until the serial wraps (2^26 loads).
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

  // Mixer side: runs f(handle, Channel&) for each live channel, under its
  // slot lock, waiting for the control side to let go of it.
  template <class F>
  void forEachLive(F&& f) noexcept {
    for (Slot& slot : slots_) {
      if (!slot.occupied.load(std::memory_order_acquire)) continue;
      const std::lock_guard lock(slot.mutex);
      if (slot.channel) f(slot.handle, *slot.channel);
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
