// The one float -> 16-bit conversion of everything we output (the device and
// WAV files alike): clipped to -1..1, scaled by 32767, rounded to nearest.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

namespace larkspin::engine {

[[nodiscard]] inline std::int16_t toPcm16(float sample) noexcept {
  return static_cast<std::int16_t>(std::lrint(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
}

// out must hold in.size() samples.
inline void toPcm16(std::span<const float> in, std::span<std::int16_t> out) noexcept {
  for (std::size_t i = 0; i < in.size(); ++i) out[i] = toPcm16(in[i]);
}

}  // namespace larkspin::engine
