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

}  // namespace
#endif

void blendRow(uint32_t* destination, const uint32_t* source, size_t count, uint32_t globalAlpha) {
  size_t i = 0;
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128();
  const __m128i global16 = _mm_set1_epi16(static_cast<short>(globalAlpha));
  const __m128i full16 = _mm_set1_epi16(256);
  const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; i + 4 <= count; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
    // Transparent source pixels leave the destination exactly as it is
    // (a = 0 gives (D * 256) >> 8 = D); skipping them pays on button art.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alphaMask), zero)) == 0xFFFF) continue;
    __m128i* target = reinterpret_cast<__m128i*>(destination + i);
    const __m128i d = _mm_loadu_si128(target);
    const __m128i low = blendTwo(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), global16, full16);
    const __m128i high = blendTwo(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), global16, full16);
    const __m128i colours = _mm_andnot_si128(alphaMask, _mm_packus_epi16(low, high));
    _mm_storeu_si128(target, _mm_or_si128(colours, _mm_and_si128(d, alphaMask)));
  }
#endif
  blendRowScalar(destination + i, source + i, count - i, globalAlpha);
}

}  // namespace larkspin::gfx_detail
