// History: the last frames a channel sent to the output, as mono (left and
// right averaged), for the spectrum. Written by the mixer, read by the
// control side, both under the channel's slot lock.
#pragma once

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
    const std::uint64_t end = written_ > newestSkipped ? written_ - newestSkipped : 0;
    for (std::size_t i = 0; i < kSpectrumWindow; ++i) {
      const std::uint64_t back = kSpectrumWindow - i;  // 1 = the sample just before end
      const bool available = end >= back && written_ - (end - back) <= kCapacity;
      out[i] = available ? samples_[(end - back) % kCapacity] : 0.0f;
    }
  }

 private:
  std::array<float, kCapacity> samples_{};
  std::uint64_t written_ = 0;
};

}  // namespace larkspin::engine
