// The eight wave shapes the title ticker rides on.
#pragma once

#include <cstdint>

namespace larkspin {

inline constexpr int32_t kWaveStyleCount = 8;

// The vertical offset in pixels, before truncation, of a glyph at x on wave
// shape `waveStyle` (0..7; any other value is flat) at wave time `waveClock`
// (frames). In -5..5; positive moves the glyph down. Constants are single
// precision, the arithmetic double.
[[nodiscard]] double waveOffset(int32_t waveStyle, int32_t x, int32_t waveClock);

}  // namespace larkspin
