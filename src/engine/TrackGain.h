// TrackGain: a channel's loudness gain, the first thing its sound meets.
//
// The gain a disk stores for a track is measured so that the track's true
// peak stays below full scale, so in a well-made disk the hold below never
// acts. It is there for gains that were not: a boost that would take a
// sample past full scale is held down to exactly full scale at that frame
// (so nothing downstream ever clips), and the hold is let go smoothly over
// about kReleaseMs afterwards, as a peak limiter does. A cut never needs it.
// Mixer side only (under the channel's slot lock), like the rest of Channel.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/Ramp.h"

namespace larkspin::engine {

class TrackGain {
 public:
  // Full scale: the largest sample the output can carry unclipped.
  static constexpr float kCeiling = 1.0f;
  static constexpr double kReleaseMs = 200.0;

  explicit TrackGain(std::uint32_t rate)
      : release_(static_cast<float>(1.0 - std::exp(-1000.0 / (kReleaseMs * std::max<std::uint32_t>(rate, 1))))) {}

  // Moves to a gain of `decibels` over `frames` frames (0: at once).
  void setDecibels(float decibels, std::uint64_t frames) noexcept {
    gain_.slideTo(std::pow(10.0f, decibels / 20.0f), frames);
  }

  // Applies the gain to one stereo frame in place.
  void apply(float& left, float& right) noexcept {
    const float gain = gain_.next();
    if (gain == 1.0f && hold_ == 1.0f) return;  // unity: the sound passes untouched
    float applied = gain;
    if (gain > 1.0f) {
      hold_ += (1.0f - hold_) * release_;
      const float peak = std::max(std::fabs(left), std::fabs(right)) * gain;
      if (peak * hold_ > kCeiling) hold_ = kCeiling / peak;
      applied = gain * hold_;
    } else {
      hold_ = 1.0f;
    }
    left *= applied;
    right *= applied;
    // Rounding may leave the product a hair above the ceiling; the promise
    // is exact.
    if (gain > 1.0f) {
      left = std::clamp(left, -kCeiling, kCeiling);
      right = std::clamp(right, -kCeiling, kCeiling);
    }
  }

  // The linear gain the next frame starts from (before any hold).
  [[nodiscard]] float gain() const noexcept { return gain_.value(); }

 private:
  Ramp gain_{1.0f};
  float hold_ = 1.0f;  // 1, or below it while a boosted peak is held down
  float release_ = 0.0f;
};

}  // namespace larkspin::engine
