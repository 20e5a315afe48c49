// Mixer: renders the sum of every playing channel, with the master gain.
// The one render path of both the live mixer thread and offline rendering.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/ChannelTable.h"

namespace larkspin::engine {

// The channels whose end notice fell due in one render call (a channel ends
// at most once per call, so the table size bounds it).
class EndNotices {
 public:
  void add(ChannelHandle h) noexcept {
    if (count_ < handles_.size()) handles_[count_++] = h;
  }
  void clear() noexcept { count_ = 0; }
  [[nodiscard]] std::span<const ChannelHandle> handles() const noexcept { return std::span(handles_).first(count_); }

 private:
  std::array<ChannelHandle, kMaxChannels> handles_{};
  std::size_t count_ = 0;
};

class Mixer {
 public:
  explicit Mixer(ChannelTable& table) : table_(table) {}
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // Fills out (interleaved stereo) and adds the due end notices to ends.
  // Returns the frames up to the end of the last channel's sound in this
  // call: all of them while something plays on, fewer when the last one
  // stopped or ended inside, 0 when nothing played. One thread at a time.
  std::size_t render(std::span<float> out, EndNotices& ends) noexcept;

  // The master volume 0..100 (gain along masterGain's curve), any thread;
  // the mixer ramps to a new gain over one block so a change makes no click.
  void setMasterVolume(std::uint32_t volume) noexcept { master_.store(volume, std::memory_order_relaxed); }
  [[nodiscard]] std::uint32_t masterVolume() const noexcept { return master_.load(std::memory_order_relaxed); }

 private:
  void applyMasterGain(std::span<float> block) noexcept;

  ChannelTable& table_;
  std::atomic<std::uint32_t> master_ = 100;
  float appliedGain_ = 1.0f;  // render thread only
};

}  // namespace larkspin::engine
