// The reactive cover's composition: one frame of a scene written over the
// whole back buffer from its base image, its "over" image and its data map,
// lit by the spectrum bands and the glow channels.
//
// Data-map pixel: threshold in bits 0..7; glow bits 0x800, 0x1000, 0x2000,
// 0x4000 for channels 0..3; band number in bits 20..23, 0 meaning none. Band
// fields 9..15 (never in the skin) act as 0: the pixel follows no band, its
// glow bits still count.
//
// Calls come from the frame update on the user-interface thread; nothing is
// allocated. The arrays must not overlap the back buffer.
#pragma once

#include "gfx/Surface.h"
#include "visuals/GlowChannels.h"
#include "visuals/SpectrumBands.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace larkspin {

namespace visuals_detail {

inline constexpr size_t kBandFields = 16;
inline constexpr size_t kThresholds = 256;

// One frame's lookups by the data map's fields, built on the stack each frame
// (4 KB) so that the pixel loop reads two tables and never branches. `lit`
// says, by band field and threshold (index band << 8 | threshold), whether
// the pixel takes the over image (1) or stays on the base (0); band fields 0
// and 9..15 never light. `glow` holds the saturated sum of the glow colours
// by the four glow bits.
struct CoverGates {
  std::array<uint8_t, kBandFields * kThresholds> lit{};
  std::array<uint32_t, kBandFields> glow{};
};

[[nodiscard]] CoverGates coverGates(const SpectrumBands& bands, const GlowChannels& glow);

// Per-byte min(255, a + b).
[[nodiscard]] constexpr uint32_t addSaturated(uint32_t a, uint32_t b) {
  const uint32_t low = (a & 0x7F7F7F7Fu) + (b & 0x7F7F7F7Fu);
  const uint32_t carry = ((a & b) | (low & (a | b))) & 0x80808080u;
  return (low ^ ((a ^ b) & 0x80808080u)) | ((carry >> 7) * 0xFFu);
}

// The composition of `count` pixels with a data map; `over` may be `base`.
// The plain loop, and the same with SSE2 where the processor has it.
void composePixelsScalar(const CoverGates& gates, const uint32_t* base, const uint32_t* over, const uint32_t* dataMap,
                         uint32_t* out, size_t count);
void composePixels(const CoverGates& gates, const uint32_t* base, const uint32_t* over, const uint32_t* dataMap,
                   uint32_t* out, size_t count);

}  // namespace visuals_detail


// Writes pixels 0 .. pixelCount - 1 of the back buffer. A pixel of a band
// takes the over image while its threshold is below the band value or lies
// strictly between the ripple front and the front + 6; the colours of its
// glow bits are then added byte by byte, saturating at 255 (alpha is never
// changed: the colours carry none). An absent over image (empty span) leaves
// every pixel on the base; an absent data map makes the frame a copy of the
// base. Safety: the count is clamped to the smallest array given, so nothing
// is read or written outside; back-buffer pixels past it keep their values.
void composeScene(const SpectrumBands& bands, const GlowChannels& glow, std::span<const uint32_t> base,
                  std::span<const uint32_t> over, std::span<const uint32_t> dataMap, std::span<uint32_t> backBuffer,
                  size_t pixelCount);

// The same over surfaces; over and dataMap may be null.
void composeScene(const SpectrumBands& bands, const GlowChannels& glow, const Surface& base, const Surface* over,
                  const Surface* dataMap, Surface& backBuffer, size_t pixelCount);
void composeScene(const visuals_detail::CoverGates& gates, const Surface& base, const Surface* over,
                  const Surface* dataMap, Surface& backBuffer, size_t pixelCount);

}  // namespace larkspin
