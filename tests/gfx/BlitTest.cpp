/*
 * Checks blendBlit against hand-worked values, against referenceBlend on random pixels, and at the
 * edges of its arrays, where rectangles or declared sizes exceed what the spans hold. The vector
 * row is compared separately with the scalar row, without the clipping layer between them. The
 * larger tests share one pattern: copy the destination, apply the plain rule to the copy, run the
 * real routine, then compare whole buffers so that stray writes show up as well as wrong colours.
 */
#include "GfxFixtures.h"
#include "gfx/BlendRow.h"
#include "gfx/Blit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace larkspin {
namespace {

using test::bgra;
using test::referenceBlend;

// Blends one source pixel over one destination pixel through blendBlit.
uint32_t blendOne(uint32_t source, uint32_t destination, int32_t alpha) {
  // The request views these vectors, so the blended result is read back from d[0].
  std::vector<uint32_t> s{source}, d{destination};
  BlitRequest request{.alpha = alpha, .width = 1, .height = 1,
                      .destinationPixels = d, .destinationWidth = 1, .destinationHeight = 1,
                      .sourcePixels = s, .sourceWidth = 1, .sourceHeight = 1};
  blendBlit(request);
  return d[0];
}

TEST(BlendBlit, GivesTheWorkedExamples) {
  struct Case {
    uint32_t source, destination;
    int32_t alpha;
    uint32_t expected;
  };
  // In the first case the effective alpha is (128 * 256) >> 8 = 128, giving blue 100 + 0, green 50
  // + 25 and red 0 + 127, with the destination's alpha 77 kept. At global alpha 128 it drops to
  // 64, so green becomes 25 + 37 = 62. White gives 254 because (255 * 255) >> 8 is 254 and the
  // remaining weight of 1 adds (255 * 1) >> 8 = 0.
  const Case cases[] = {
      {bgra(200, 100, 0, 128), bgra(0, 50, 255, 77), 256, bgra(100, 75, 127, 77)},
      {bgra(200, 100, 0, 128), bgra(0, 50, 255, 77), 128, bgra(50, 62, 191, 77)},
      {bgra(255, 255, 255, 255), bgra(0, 0, 0, 0), 256, bgra(254, 254, 254, 0)},
      {bgra(255, 255, 255, 255), bgra(255, 255, 255, 255), 256, bgra(254, 254, 254, 255)},
      {bgra(255, 255, 255, 255), bgra(3, 140, 77, 19), 256, bgra(254, 254, 254, 19)},
      // Nothing changes at global alpha 0 or under a transparent source pixel.
      {bgra(200, 100, 0, 128), bgra(9, 8, 7, 6), 0, bgra(9, 8, 7, 6)},
      {bgra(200, 100, 90, 0), bgra(9, 8, 7, 6), 256, bgra(9, 8, 7, 6)},
      // The global alpha is held to 0..256.
      {bgra(200, 100, 0, 128), bgra(0, 50, 255, 77), 999, bgra(100, 75, 127, 77)},
      {bgra(200, 100, 0, 128), bgra(9, 8, 7, 6), -40, bgra(9, 8, 7, 6)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(blendOne(c.source, c.destination, c.alpha), c.expected)
        << std::hex << c.source << " over " << c.destination << std::dec << " at " << c.alpha;
  }
}

// Random sources and destinations through the whole routine, on rectangles of
// odd widths (so every row ends in the scalar tail) at every global alpha,
// against the rule written out plainly.
TEST(BlendBlit, MatchesTheRuleOnRandomPixelsAtEveryAlpha) {
  // The fixed seed repeats the same pixels on each run, so a failure can be reproduced.
  std::mt19937 random(20240611);
  std::uniform_int_distribution<uint32_t> anyPixel;
  std::uniform_int_distribution<int32_t> anyWidth(1, 67);
  constexpr int32_t kWidth = 300, kHeight = 24;
  std::vector<uint32_t> source(kWidth * kHeight), destination(kWidth * kHeight), expected;
  size_t checked = 0;
  for (int round = 0; round < 2; ++round) {
    for (int32_t alpha = 0; alpha <= 256; ++alpha) {
      std::generate(source.begin(), source.end(), [&] { return anyPixel(random); });
      std::generate(destination.begin(), destination.end(), [&] { return anyPixel(random); });
      // Runs of fully transparent and fully opaque source pixels too.
      for (size_t i = 0; i < source.size(); i += 13) source[i] &= 0x00FFFFFFu;
      for (size_t i = 5; i < source.size(); i += 17) source[i] |= 0xFF000000u;
      // This runs last so that it overrides the two patterns above: the first 256 pixels carry
      // source alphas 0 to 255 in order. They all lie in the first row of 300, so the full-width
      // round meets each source alpha at each global alpha.
      for (size_t i = 0; i < 256; ++i) source[i] = (source[i] & 0x00FFFFFFu) | (static_cast<uint32_t>(i) << 24);
      // The whole destination is copied, so the comparison also covers the top row and the left
      // three columns, which must stay untouched.
      expected = destination;

      // The offset of (3, 1) with a size of 297 x 23 makes the rectangle end exactly at the right
      // and bottom edges, so nothing is clipped and the expected loop needs no bounds checks.
      BlitRequest request{.alpha = alpha, .destinationX = 3, .destinationY = 1, .sourceX = 0, .sourceY = 0,
                          .width = kWidth - 3, .height = kHeight - 1,
                          .destinationPixels = destination, .destinationWidth = kWidth, .destinationHeight = kHeight,
                          .sourcePixels = source, .sourceWidth = kWidth, .sourceHeight = kHeight};
      // Setting the low bit keeps the width odd and at most 67, well inside the row.
      if (round == 1) request.width = anyWidth(random) | 1;
      for (int32_t r = 0; r < request.height; ++r) {
        for (int32_t k = 0; k < request.width; ++k) {
          uint32_t& d = expected[static_cast<size_t>((1 + r) * kWidth + 3 + k)];
          d = referenceBlend(source[static_cast<size_t>(r * kWidth + k)], d, alpha);
        }
      }
      blendBlit(request);
      ASSERT_EQ(destination, expected) << "alpha " << alpha << " width " << request.width;
      checked += static_cast<size_t>(request.width * request.height);
    }
  }
  // Guards against the loops being cut down unnoticed. The full-width round alone covers 257 * 297
  // * 23 = 1,755,567 pixels.
  EXPECT_GT(checked, 1'000'000u);
}

// The vector row against the library's own plain row on millions of pixels,
// with every length from 0 to 11 so each remainder of four occurs.
TEST(BlendBlit, VectorRowEqualsPlainRowOnMillionsOfPixels) {
  std::mt19937 random(7);
  std::uniform_int_distribution<uint32_t> anyPixel;
  std::uniform_int_distribution<uint32_t> anyAlpha(0, 256);
  constexpr size_t kRow = 4099;
  std::vector<uint32_t> source(kRow), fast(kRow), plain(kRow);
  for (int run = 0; run < 1000; ++run) {
    std::generate(source.begin(), source.end(), [&] { return anyPixel(random); });
    std::generate(fast.begin(), fast.end(), [&] { return anyPixel(random); });
    // Both rows must start from the same destination pixels, since each routine blends in place.
    std::copy(fast.begin(), fast.end(), plain.begin());
    const uint32_t alpha = anyAlpha(random);
    // The first 12 runs take lengths 0 to 11. Later ones cycle through 4099, 4098, 4097 and 4096,
    // so long rows also end with each remainder of four.
    const size_t count = run < 12 ? static_cast<size_t>(run) : kRow - static_cast<size_t>(run % 4);
    gfx_detail::blendRow(fast.data(), source.data(), count, alpha);
    gfx_detail::blendRowScalar(plain.data(), source.data(), count, alpha);
    // Whole vectors are compared, not just count pixels, so a vector write past the end of a short
    // row is caught.
    ASSERT_EQ(fast, plain) << "run " << run << " alpha " << alpha;
  }
}

// Rectangles that stick out of either array: only the part inside both is
// blended, exactly as an in-bounds request for that part would be, and
// nothing around the arrays is touched.
TEST(BlendBlit, ClipsToBothArrays) {
  constexpr int32_t kDw = 9, kDh = 7, kSw = 5, kSh = 4;
  constexpr uint32_t kGuard = 0xDEADBEEFu;
  struct Case {
    int32_t dx, dy, sx, sy, w, h;
  };
  // In the first case the part inside both arrays is 3 x 3, and destination (0, 0) receives source
  // (2, 1). In the third, the negative source start shifts the result: source (0, 0) lands at (3,
  // 2). The last case uses the extreme 32-bit values, where adding offset and size in 32 bits
  // would overflow, and must change nothing.
  const Case cases[] = {
      {-2, -1, 0, 0, 5, 4},   {6, 5, 0, 0, 5, 4},  {0, 0, -3, -2, 5, 4},  {2, 2, 3, 2, 5, 4},
      {0, 0, 0, 0, 100, 100}, {-50, 0, 0, 0, 4, 4}, {0, 0, 0, 0, -3, 4},  {0, 0, 5, 0, 2, 2},
      {8, 6, 4, 3, 1, 1},     {-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647, 2147483647, 2147483647},
  };
  std::vector<uint32_t> source(kSw * kSh);
  // Blue and alpha climb with the index, reaching 209 and 211 at i = 19, so they fit a byte and a
  // pixel read from the wrong place tends to give a different blend.
  for (size_t i = 0; i < source.size(); ++i) source[i] = bgra(static_cast<uint32_t>(i * 11), 200, 30, 40 + static_cast<uint32_t>(i * 9));

  for (const Case& c : cases) {
    // One row of guard pixels lies on each side of the 63 destination pixels, making 81 in all.
    std::vector<uint32_t> guarded(kDw * kDh + 2 * kDw, kGuard);
    std::span<uint32_t> destination(guarded.data() + kDw, kDw * kDh);
    std::fill(destination.begin(), destination.end(), bgra(10, 20, 30, 99));
    std::vector<uint32_t> expected(destination.begin(), destination.end());
    // The size limits skip this loop for the extreme case, which would take far too long to walk
    // and expects no change anyway. The 100 x 100 case is still walked in full.
    for (int32_t r = 0; r < c.h && c.h < 1000; ++r) {
      for (int32_t k = 0; k < c.w && c.w < 1000; ++k) {
        // The sums are made in 64 bits so that the extreme offsets cannot overflow here.
        const int64_t x = int64_t{c.dx} + k, y = int64_t{c.dy} + r, u = int64_t{c.sx} + k, v = int64_t{c.sy} + r;
        if (x < 0 || y < 0 || x >= kDw || y >= kDh || u < 0 || v < 0 || u >= kSw || v >= kSh) continue;
        uint32_t& d = expected[static_cast<size_t>(y * kDw + x)];
        d = referenceBlend(source[static_cast<size_t>(v * kSw + u)], d, 200);
      }
    }
    blendBlit({.alpha = 200, .destinationX = c.dx, .destinationY = c.dy, .sourceX = c.sx, .sourceY = c.sy,
               .width = c.w, .height = c.h, .destinationPixels = destination, .destinationWidth = kDw,
               .destinationHeight = kDh, .sourcePixels = source, .sourceWidth = kSw, .sourceHeight = kSh});
    EXPECT_TRUE(std::equal(destination.begin(), destination.end(), expected.begin()))
        << c.dx << "," << c.dy << " from " << c.sx << "," << c.sy << " size " << c.w << "x" << c.h;
    // Checks both guard rows at once, one from the front and one from the back.
    for (size_t i = 0; i < static_cast<size_t>(kDw); ++i) {
      ASSERT_EQ(guarded[i], kGuard);
      ASSERT_EQ(guarded[guarded.size() - 1 - i], kGuard);
    }
  }
}

// Heights larger than the arrays, or widths that do not fit the spans, are
// cut to what the spans hold.
TEST(BlendBlit, NeverTrustsAHeightBeyondTheSpan) {
  std::vector<uint32_t> source(4 * 2, bgra(255, 255, 255, 255));
  std::vector<uint32_t> destination(4 * 3, 0u);
  blendBlit({.width = 4, .height = 50, .destinationPixels = std::span(destination).first(4 * 3),
             .destinationWidth = 4, .destinationHeight = 50, .sourcePixels = source, .sourceWidth = 4,
             .sourceHeight = 50});
  // The source holds two rows and the destination three, whatever the declared height of 50, so
  // two rows are blended and the third stays zero.
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(destination[i], bgra(254, 254, 254, 0)) << i;
  for (size_t i = 8; i < 12; ++i) EXPECT_EQ(destination[i], 0u) << i;

  // An empty span and a zero row width both leave no pixels to blend, so these two calls only have
  // to return.
  blendBlit({.width = 1, .height = 1, .destinationPixels = {}, .destinationWidth = 4, .destinationHeight = 3,
             .sourcePixels = source, .sourceWidth = 4, .sourceHeight = 2});
  blendBlit({.width = 1, .height = 1, .destinationPixels = destination, .destinationWidth = 0,
             .destinationHeight = 3, .sourcePixels = source, .sourceWidth = 4, .sourceHeight = 2});
}

TEST(BlendBlit, BlitRequestCoversTwoSurfaces) {
  Surface destination, source;
  ASSERT_TRUE(destination.makeBackBuffer(6, 5));
  ASSERT_TRUE(source.makeBackBuffer(3, 2));
  std::fill(source.pixels().begin(), source.pixels().end(), bgra(255, 255, 255, 255));
  BlitRequest request = blitRequest(destination, source);
  EXPECT_EQ(request.alpha, 256);
  EXPECT_EQ(request.destinationWidth, 6);
  EXPECT_EQ(request.destinationHeight, 5);
  EXPECT_EQ(request.sourceWidth, 3);
  EXPECT_EQ(request.sourceHeight, 2);
  // At (4, 4) in a 6 x 5 surface just two columns and one row remain, so the 3 x 2 source is cut
  // to 2 x 1. The checks below cover those two pixels and the neighbours to the left and above.
  request.destinationX = 4;
  request.destinationY = 4;
  request.width = 3;
  request.height = 2;
  blendBlit(request);
  EXPECT_EQ(destination.at(4, 4), bgra(254, 254, 254, 0));
  EXPECT_EQ(destination.at(5, 4), bgra(254, 254, 254, 0));
  EXPECT_EQ(destination.at(3, 4), 0u);
  EXPECT_EQ(destination.at(4, 3), 0u);
}

}  // namespace
}  // namespace larkspin
