// The master volume's loudness curve.
#pragma once

#include <algorithm>
#include <cstdint>

namespace larkspin::engine {

// The gain of master volume 0..100 (values above 100 count as 100): the cube
// of its fraction, so that the player's steps of ten sound like even steps
// of loudness rather than crowding into the top of the scale. 100 is unity,
// 50 is -18 dB, 10 is -60 dB and 0 is silence.
[[nodiscard]] constexpr float masterGain(std::uint32_t volume) noexcept {
  const float fraction = static_cast<float>(std::min<std::uint32_t>(volume, 100)) / 100.0f;
  return fraction * fraction * fraction;
}

}  // namespace larkspin::engine
