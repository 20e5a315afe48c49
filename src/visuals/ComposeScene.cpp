/*
 * Builds one frame by choosing, for each pixel, between a base and an over image and adding glow
 * light. coverGates first turns the band values, ripples and glow colours into two small tables.
 * composeRange then clamps the range to the arrays, and composePixels looks each data-map pixel up
 * in the tables. The composeScene overloads differ in whether they take spans or surfaces and in
 * whether the gates are made here or handed in ready.
 */
#include "visuals/ComposeScene.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace larkspin {
namespace visuals_detail {
namespace {

// Thresholds front + 1 .. front + 5 are lit by the ripple.
constexpr int32_t kRippleWidth = 5;

// Moves the band from bits 20..23 to bits 8..11 and keeps the threshold below it. For d =
// 0x00300040 this gives 0x340: band 3, threshold 64.
[[nodiscard]] inline size_t gateIndex(uint32_t d) { return ((d >> 12) & 0xF00u) | (d & 0xFFu); }

// Bits 11..14 become an index of 0..15, so 0x1800 gives 3, the sum for channels 0 and 1.
[[nodiscard]] inline uint32_t glowOf(const CoverGates& gates, uint32_t d) { return gates.glow[(d >> 11) & 15u]; }

// All ones where the pixel takes the over image.
[[nodiscard]] inline uint32_t overMask(const CoverGates& gates, uint32_t d) { return 0u - gates.lit[gateIndex(d)]; }

// Lights thresholds below the value (t < value) and those strictly between
// the front and the front + 6, within 0..255.
void lightBand(std::span<uint8_t, kThresholds> lit, int32_t value, int32_t ripple) {
  // A value of 0 or less lights nothing here, and 256 or more lights the whole row; without the
  // clamp the fill could run past it.
  const auto below = static_cast<size_t>(std::clamp(value, 0, static_cast<int32_t>(kThresholds)));
  std::fill_n(lit.begin(), below, uint8_t{1});
  // The front may lie outside the row. A ripple of -3 lights 0, 1 and 2, a ripple of 254 lights
  // only 255, and one of 255 or more lights none.
  for (int32_t t = std::max(ripple + 1, 0); t <= ripple + kRippleWidth && t < static_cast<int32_t>(kThresholds); ++t) {
    lit[static_cast<size_t>(t)] = 1;
  }
}

}  // namespace

CoverGates coverGates(const SpectrumBands& bands, const GlowChannels& glow) {
  CoverGates gates;
  // Starts at 1 so that pixels without a band stay on the base. Rows the loop does not reach keep
  // the zeros they were initialised with.
  for (size_t b = 1; b < kBandSlots; ++b) {
    lightBand(std::span(gates.lit).subspan(b * kThresholds).first<kThresholds>(), bands.bandValue()[b],
              bands.bandRipple()[b]);
  }
  // Sums every combination once, so a pixel needs one lookup however many channels light it. Bits
  // 5, for example, add channels 0 and 2; bits 0 give 0, which leaves the pixel unchanged.
  for (uint32_t bits = 0; bits < kBandFields; ++bits) {
    uint32_t sum = 0;
    for (size_t c = 0; c < kGlowChannelCount; ++c) {
      if ((bits >> c) & 1u) sum = addSaturated(sum, glow.glowColour()[c]);
    }
    gates.glow[bits] = sum;
  }
  return gates;
}

void composePixelsScalar(const CoverGates& gates, const uint32_t* base, const uint32_t* over, const uint32_t* dataMap,
                         uint32_t* out, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const uint32_t d = dataMap[i];
    // A gate of 1 becomes 0xFFFFFFFF and a gate of 0 stays 0, so the next line picks a whole pixel
    // without branching.
    const uint32_t mask = overMask(gates, d);
    out[i] = addSaturated((over[i] & mask) | (base[i] & ~mask), glowOf(gates, d));
  }
}

void composePixels(const CoverGates& gates, const uint32_t* base, const uint32_t* over, const uint32_t* dataMap,
                   uint32_t* out, size_t count) {
  size_t i = 0;
#ifdef __SSE2__
  // Four pixels at a time, stopping while fewer than four are left. The table lookups stay scalar;
  // only the blend and the addition are done in vectors.
  for (; i + 4 <= count; i += 4) {
    const uint32_t d0 = dataMap[i], d1 = dataMap[i + 1], d2 = dataMap[i + 2], d3 = dataMap[i + 3];
    // setr puts its first argument in the lowest lane, which matches the memory order of the loads
    // below.
    const __m128i mask = _mm_setr_epi32(static_cast<int>(overMask(gates, d0)), static_cast<int>(overMask(gates, d1)),
                                        static_cast<int>(overMask(gates, d2)), static_cast<int>(overMask(gates, d3)));
    const __m128i light = _mm_setr_epi32(static_cast<int>(glowOf(gates, d0)), static_cast<int>(glowOf(gates, d1)),
                                         static_cast<int>(glowOf(gates, d2)), static_cast<int>(glowOf(gates, d3)));
    // Unaligned loads, because the arrays come from spans that may begin at any pixel.
    const __m128i fromBase = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i));
    const __m128i fromOver = _mm_loadu_si128(reinterpret_cast<const __m128i*>(over + i));
    // andnot inverts its first operand, so this is the scalar (over & mask) | (base & ~mask).
    const __m128i p = _mm_or_si128(_mm_and_si128(mask, fromOver), _mm_andnot_si128(mask, fromBase));
    // Unsigned saturating addition by bytes gives the same result as addSaturated, so both paths
    // agree to the bit.
    const __m128i lit = _mm_adds_epu8(p, light);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), lit);
  }
#endif
  // Finishes the pixels left by the vector loop, or does all of them without SSE2. With a count of
  // 10 the loop above writes 8 and this writes 2.
  composePixelsScalar(gates, base + i, over + i, dataMap + i, out + i, count - i);
}

}  // namespace visuals_detail

namespace {

// With the gates already made: only pixels first .. first + count - 1, with
// the same clamping to the arrays as composeScene.
void composeRange(const visuals_detail::CoverGates& gates, std::span<const uint32_t> base,
                  std::span<const uint32_t> over, std::span<const uint32_t> dataMap, std::span<uint32_t> backBuffer,
                  size_t first, size_t count) {
  size_t end = std::min({first + count, base.size(), backBuffer.size()});
  if (dataMap.empty()) {
    // The test keeps the iterators in order when the range starts at or past the end of an array.
    if (end > first) std::copy(base.begin() + static_cast<std::ptrdiff_t>(first),
                               base.begin() + static_cast<std::ptrdiff_t>(end),
                               backBuffer.begin() + static_cast<std::ptrdiff_t>(first));
    return;
  }
  end = std::min(end, dataMap.size());
  if (!over.empty()) {
    end = std::min(end, over.size());
  } else {
    over = base;  // taking "over" then changes nothing
  }
  // Must come before the subtraction below: end - first is unsigned and would wrap to a huge
  // count.
  if (end <= first) return;
  visuals_detail::composePixels(gates, base.data() + first, over.data() + first, dataMap.data() + first,
                                backBuffer.data() + first, end - first);
}

}  // namespace

void composeScene(const SpectrumBands& bands, const GlowChannels& glow, std::span<const uint32_t> base,
                  std::span<const uint32_t> over, std::span<const uint32_t> dataMap, std::span<uint32_t> backBuffer,
                  size_t pixelCount) {
  // Without a data map the gates are never read: skip making them.
  const visuals_detail::CoverGates gates =
      dataMap.empty() ? visuals_detail::CoverGates{} : visuals_detail::coverGates(bands, glow);
  composeRange(gates, base, over, dataMap, backBuffer, 0, pixelCount);
}

namespace {
// A null surface becomes an empty span, which composeRange takes as an absent image.
[[nodiscard]] std::span<const uint32_t> pixelsOf(const Surface* surface) {
  return surface != nullptr ? surface->pixels() : std::span<const uint32_t>{};
}
}  // namespace

void composeScene(const SpectrumBands& bands, const GlowChannels& glow, const Surface& base, const Surface* over,
                  const Surface* dataMap, Surface& backBuffer, size_t pixelCount) {
  composeScene(bands, glow, base.pixels(), pixelsOf(over), pixelsOf(dataMap), backBuffer.pixels(), pixelCount);
}

// For a caller that already holds the frame's gates, as CoverComposer does, so they are not built
// again.
void composeScene(const visuals_detail::CoverGates& gates, const Surface& base, const Surface* over,
                  const Surface* dataMap, Surface& backBuffer, size_t pixelCount) {
  composeRange(gates, base.pixels(), pixelsOf(over), pixelsOf(dataMap), backBuffer.pixels(), 0, pixelCount);
}

}  // namespace larkspin
