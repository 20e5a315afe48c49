// The data maps that bring the cover alive. Each pixel: threshold in bits
// 0..7, glow bits 11..14 (channels 0..3, driven by bands 5, 7, 4, 3), band
// 1..8 in bits 20..23, every other bit 0.
#pragma once

#include "Image.h"
#include "Sleeve.h"

#include <cstdint>

namespace larkspin::skin {

inline constexpr uint32_t kGlowBits[4] = {0x800u, 0x1000u, 0x2000u, 0x4000u};

[[nodiscard]] constexpr uint32_t dataPixel(int band, int threshold) {
  return (static_cast<uint32_t>(band) << 20) | static_cast<uint32_t>(threshold);
}

Image coverDataMap(const Night& night);
Image postcoverDataMap(const Night& night);

}  // namespace larkspin::skin
