// History: the last frames a channel sent to the output, as mono (left and
// right averaged), for the spectrum. Written by the mixer, read by the
// control side, both under the channel's slot lock.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace larkspin::engine {

// Samples of one spectrum window.
inline constexpr std::size_t kSpectrumWindow = 2048;

class History {
 public:
  // Enough for the window plus any output latency we open the device with.
  static constexpr std::size_t kCapacity = 16384;

  void push(float sample) noexcept {
    samples_[written_ % kCapacity] = sample;
    ++written_;
  }

  // Copies the kSpectrumWindow samples that end `newestSkipped` samples
  // before the newest one; samples from before the first one read as 0.
  void copyWindow(std::span<float, kSpectrumWindow> out, std::uint64_t newestSkipped) const noexcept {
    // Signed: the window may begin before the first sample.
    const auto end = static_cast<std::int64_t>(written_ > newestSkipped ? written_ - newestSkipped : 0);
    const auto start = end - static_cast<std::int64_t>(kSpectrumWindow);
    const auto oldestKept = static_cast<std::int64_t>(written_ > kCapacity ? written_ - kCapacity : 0);
    const std::int64_t first = std::min(std::max(start, oldestKept), end);
    // What the window holds from before the first sample, or from before
    // the ring wrote over it, is silence; the rest is one or two runs of
    // the ring.
    const auto silent = static_cast<std::size_t>(first - start);
    std::fill_n(out.begin(), silent, 0.0f);
    std::size_t at = silent;
    for (std::int64_t index = first; index < end;) {
      const std::size_t slot = static_cast<std::uint64_t>(index) % kCapacity;
      const std::size_t run = std::min(static_cast<std::size_t>(end - index), kCapacity - slot);
      std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(slot), run,
                  out.begin() + static_cast<std::ptrdiff_t>(at));
      at += run;
      index += static_cast<std::int64_t>(run);
    }
  }

 private:
  std::array<float, kCapacity> samples_{};
  std::uint64_t written_ = 0;
};

}  // namespace larkspin::engine
