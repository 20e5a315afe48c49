#include "gfx/BlendRow.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace larkspin::gfx_detail {

void blendRowScalar(uint32_t* destination, const uint32_t* source, size_t count, uint32_t globalAlpha) {
  for (size_t i = 0; i < count; ++i) {
    const uint32_t s = source[i];
    const uint32_t d = destination[i];
    const uint32_t a = ((s >> 24) * globalAlpha) >> 8;
    const uint32_t keep = 256 - a;
    uint32_t result = d & 0xFF000000u;
    for (uint32_t shift = 0; shift < 24; shift += 8) {
      const uint32_t channel = ((((s >> shift) & 0xFFu) * a) >> 8) + ((((d >> shift) & 0xFFu) * keep) >> 8);
      result |= channel << shift;
    }
    destination[i] = result;
  }
}

#ifdef __SSE2__
namespace {

// Two pixels widened to eight 16-bit lanes (b, g, r, a, b, g, r, a). Every
// product below fits 16 unsigned bits: 255 * 255 for the source side and
// 255 * 256 for the destination side, and the logical shift keeps them exact.
inline __m128i blendTwo(__m128i s16, __m128i d16, __m128i global16, __m128i full16) {
  __m128i a = _mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3));
  a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
  a = _mm_srli_epi16(_mm_mullo_epi16(a, global16), 8);
  const __m128i keep = _mm_sub_epi16(full16, a);
  const __m128i fromSource = _mm_srli_epi16(_mm_mullo_epi16(s16, a), 8);
  const __m128i fromDestination = _mm_srli_epi16(_mm_mullo_epi16(d16, keep), 8);
  return _mm_add_epi16(fromSource, fromDestination);
}

// Four pixels at once, the same arithmetic as blendRowScalar lane by lane.
class FourPixelBlend {
 public:
  explicit FourPixelBlend(uint32_t globalAlpha) : global16_(_mm_set1_epi16(static_cast<short>(globalAlpha))) {}

  [[nodiscard]] static __m128i load(const uint32_t* pixels) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
  }

  // Blends `source` over `original`, the destination's four pixels as they
  // were before this row's blend, and stores the result at `destination`.
  void operator()(uint32_t* destination, __m128i original, const uint32_t* source) const {
    const __m128i s = load(source);
    // Transparent source pixels leave the destination exactly as it is
    // (a = 0 gives (D * 256) >> 8 = D); skipping them pays on button art.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alphaMask_), zero_)) == 0xFFFF) return;
    const __m128i d = original;
    const __m128i low = blendTwo(_mm_unpacklo_epi8(s, zero_), _mm_unpacklo_epi8(d, zero_), global16_, full16_);
    const __m128i high = blendTwo(_mm_unpackhi_epi8(s, zero_), _mm_unpackhi_epi8(d, zero_), global16_, full16_);
    const __m128i colours = _mm_andnot_si128(alphaMask_, _mm_packus_epi16(low, high));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(destination), _mm_or_si128(colours, _mm_and_si128(d, alphaMask_)));
  }

 private:
  __m128i zero_ = _mm_setzero_si128();
  __m128i global16_;
  __m128i full16_ = _mm_set1_epi16(256);
  __m128i alphaMask_ = _mm_set1_epi32(static_cast<int>(0xFF000000u));
};

}  // namespace
#endif

void blendRow(uint32_t* destination, const uint32_t* source, size_t count, uint32_t globalAlpha) {
#ifdef __SSE2__
  if (count < 4) {
    blendRowScalar(destination, source, count, globalAlpha);
    return;
  }
  const FourPixelBlend blendFour(globalAlpha);
  // A row's last one to three pixels are blended as part of its last four,
  // from those four's pixels as they were before the row was touched: each
  // pixel's result depends on its own two pixels only, so the ones blended
  // twice get the same value again. Glyph and knob rows are narrow; a plain
  // loop over their ends cost as much as their vector part.
  const size_t lastFour = count - 4;
  const __m128i lastOriginal = FourPixelBlend::load(destination + lastFour);
  for (size_t i = 0; i < lastFour; i += 4) blendFour(destination + i, FourPixelBlend::load(destination + i), source + i);
  blendFour(destination + lastFour, lastOriginal, source + lastFour);
#else
  blendRowScalar(destination, source, count, globalAlpha);
#endif
}

}  // namespace larkspin::gfx_detail
