// The pure rules of presentation: the shape's row runs, the layered path's
// opacity scaling.
#include "platform/Opacity.h"
#include "platform/RowRuns.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace larkspin {
namespace {

// Checks how a picture becomes runs of opaque pixels and how opacity scales its bytes. A run is
// {x0, x1, y} with x1 exclusive, and a pixel counts as opaque as soon as its alpha is not zero.
// Hand-written tables fix the edge cases of the runs, and random pictures then check the general
// rule. The scaling is compared with exact integer arithmetic over its whole input range, and the
// pixel and span forms are checked on top of it.
constexpr uint32_t T = 0x00FFFFFF;  // brightest fully transparent value
// One more than T, so the pair pins the threshold exactly: any alpha from 1 up is opaque.
constexpr uint32_t O = 0x01000000;  // faintest opaque value

struct RunCase {
  std::string name;
  int32_t width;
  std::vector<uint32_t> pixels;
  std::vector<RowRun> runs;
};

class RowRunsTable : public ::testing::TestWithParam<RunCase> {};

TEST_P(RowRunsTable, FollowsAlphaRowByRow) {
  const RunCase& c = GetParam();
  // The height follows from the pixel count, so a case must list whole rows: 6 pixels at width 3
  // make 2 rows.
  const PixelView view{c.pixels, c.width, static_cast<int32_t>(c.pixels.size()) / c.width};
  EXPECT_EQ(opaqueRowRuns(view), c.runs);
}

// In RunsDoNotJoinAcrossRows the two opaque pixels are neighbours in memory, at indexes 1 and 2,
// but the row ends between them, so two runs are due.
INSTANTIATE_TEST_SUITE_P(
    Shapes, RowRunsTable,
    ::testing::Values(
        RunCase{"AllTransparent", 3, {T, 0, T, 0, T, 0}, {}},
        RunCase{"WholeRows", 2, {O, O, 0xFF000000, 0xFFFFFFFF}, {{0, 2, 0}, {0, 2, 1}}},
        RunCase{"RunEndingAtRightEdge", 5, {T, O, O, T, O}, {{1, 3, 0}, {4, 5, 0}}},
        RunCase{"RunStartingAtLeftEdge", 4, {O, T, T, T}, {{0, 1, 0}}},
        RunCase{"RunsDoNotJoinAcrossRows", 2, {T, O, O, T}, {{1, 2, 0}, {0, 1, 1}}},
        RunCase{"EmptyRowBetween", 3, {O, T, O, 0, 0, 0, T, O, O}, {{0, 1, 0}, {2, 3, 0}, {1, 3, 2}}}),
    [](const ::testing::TestParamInfo<RunCase>& param) { return param.param.name; });

TEST(RowRuns, InvalidViewsGiveNoRuns) {
  const std::vector<uint32_t> pixels(6, O);
  EXPECT_TRUE(opaqueRowRuns({pixels, 0, 6}).empty());
  EXPECT_TRUE(opaqueRowRuns({pixels, 3, -2}).empty());
  EXPECT_TRUE(opaqueRowRuns({pixels, 4, 2}).empty()) << "span shorter than width * height";
  EXPECT_TRUE(opaqueRowRuns({}).empty());
}

// Every opaque pixel lies in exactly one run, no transparent one in any, and
// runs in a row are separated by at least one transparent pixel.
TEST(RowRuns, RunsCoverExactlyTheOpaquePixelsOfRandomPictures) {
  // The fixed seed gives the same pictures on each run, so a failing round can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    const int32_t width = 1 + static_cast<int32_t>(random() % 40);
    const int32_t height = 1 + static_cast<int32_t>(random() % 10);
    std::vector<uint32_t> pixels(static_cast<size_t>(width * height));
    // About a third of the pixels are transparent but keep random colour bits, which must not
    // count. The OR forces alpha to at least 1 for the rest.
    for (uint32_t& p : pixels) p = (random() % 3 == 0) ? random() & 0x00FFFFFF : random() | 0x01000000;
    // Counts rather than flags, so that a pixel lying in two runs shows up as 2.
    std::vector<int> covered(pixels.size(), 0);
    const auto runs = opaqueRowRuns({pixels, width, height});
    for (size_t i = 0; i < runs.size(); ++i) {
      const RowRun& r = runs[i];
      ASSERT_LT(r.x0, r.x1);
      for (int32_t x = r.x0; x < r.x1; ++x) ++covered[static_cast<size_t>(r.y * width + x)];
      if (i > 0 && runs[i - 1].y == r.y) {
        // Strictly less: runs that touch, such as 0..2 and 2..4, should have been one.
        EXPECT_LT(runs[i - 1].x1, r.x0);
      }
      if (i > 0) {
        EXPECT_LE(runs[i - 1].y, r.y);
      }
    }
    for (size_t i = 0; i < pixels.size(); ++i) {
      EXPECT_EQ(covered[i], pixels[i] > 0x00FFFFFF ? 1 : 0) << "pixel " << i << " of round " << round;
    }
  }
}

TEST(Opacity, EveryByteRoundsToNearest) {
  for (uint32_t value = 0; value < 256; ++value) {
    for (uint32_t opacity = 0; opacity < 256; ++opacity) {
      const uint32_t exact2 = 2 * value * opacity;  // twice the true quotient's numerator
      // Adding half the divisor before dividing rounds to nearest. For value 1, opacity 127 gives
      // 509 / 510 = 0 and opacity 128 gives 511 / 510 = 1. Ties cannot occur, as 2 * value *
      // opacity is even and a tie needs an odd multiple of 255.
      const uint32_t expected = (exact2 + 255) / 510;
      ASSERT_EQ(scaleByte(value, opacity), expected) << value << " * " << opacity;
    }
  }
}

TEST(Opacity, ScalesColourAndAlphaAlike) {
  EXPECT_EQ(scalePixel(0xFF804020, 128), 0x80402010u);
  EXPECT_EQ(scalePixel(0xFFFFFFFF, 255), 0xFFFFFFFFu);
  EXPECT_EQ(scalePixel(0xFFFFFFFF, 0), 0u);
  EXPECT_EQ(scalePixel(0x10000000, 255), 0x10000000u) << "alpha alone survives";
}

TEST(Opacity, KeepsPremultipliedPixelsPremultiplied) {
  for (uint32_t alpha = 0; alpha < 256; alpha += 5) {
    for (uint32_t opacity = 0; opacity < 256; opacity += 3) {
      // Red equals alpha, the largest value a premultiplied colour may have, so red rounding above
      // alpha would show at once.
      const uint32_t pixel = (alpha << 24) | (alpha << 16) | ((alpha / 2) << 8);
      const uint32_t scaled = scalePixel(pixel, opacity);
      EXPECT_LE((scaled >> 16) & 0xFF, scaled >> 24);
    }
  }
}

TEST(Opacity, SpanScalingStopsAtTheShorterSpan) {
  const std::vector<uint32_t> source{0xFFFFFFFF, 0x80808080, 0x40404040};
  for (const uint8_t opacity : {uint8_t{0}, uint8_t{51}, uint8_t{255}}) {
    // The filler is a value the scaling would not leave by chance, so an untouched pixel can be
    // recognised.
    std::vector<uint32_t> destination(2, 0xDEADBEEF);
    scaleByOpacity(source, destination, opacity);
    EXPECT_EQ(destination[0], scalePixel(source[0], opacity));
    EXPECT_EQ(destination[1], scalePixel(source[1], opacity));
    std::vector<uint32_t> longer(4, 0xDEADBEEF);
    scaleByOpacity(source, longer, opacity);
    EXPECT_EQ(longer[3], 0xDEADBEEFu) << "past the source stays untouched";
  }
}

}  // namespace
}  // namespace larkspin
