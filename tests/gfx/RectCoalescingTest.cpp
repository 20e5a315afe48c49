/*
 * Checks coalesceRects, which merges a vector of rectangles in place under a pixel allowance, in
 * two ways. A table fixes the exact output for small inputs, with allowances at and just below a
 * merge's cost. A seeded random run then tests what must hold for whatever merges happen: no input
 * tile loses its cover, and the total area stays within a bound.
 */
#include "gfx/RectCoalescing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>

namespace larkspin {
namespace {

// The vectors are compared with ==, so expected also fixes the order of the result.
struct CoalesceCase {
  const char* name;
  std::vector<PixelRect> input;
  int64_t allowance;
  std::vector<PixelRect> expected;
};

class CoalesceRectsTest : public testing::TestWithParam<CoalesceCase> {};

TEST_P(CoalesceRectsTest, MergesWhatTheAllowancePermits) {
  std::vector<PixelRect> rects = GetParam().input;
  coalesceRects(rects, GetParam().allowance);
  EXPECT_EQ(rects, GetParam().expected);
}

// The cost of a merge is the bounding box less the pixels already covered. The gap case has a box
// of 24 x 8 = 192 for two tiles of 64, so it costs 64: allowance 64 joins them and 63 does not.
// Diagonal tiles cost 256 - 128 = 128, one more than the 127 given.
INSTANTIATE_TEST_SUITE_P(
    Cases, CoalesceRectsTest,
    testing::Values(
        CoalesceCase{"nothing", {}, 64, {}},
        CoalesceCase{"empty rectangles are dropped", {{5, 5, 5, 9}, {0, 0, 8, 8}, {3, 3, 1, 9}}, 0, {{0, 0, 8, 8}}},
        CoalesceCase{"side by side join at no cost", {{0, 0, 8, 8}, {8, 0, 16, 8}}, 0, {{0, 0, 16, 8}}},
        CoalesceCase{"stacked join at no cost", {{0, 0, 8, 8}, {0, 8, 8, 16}}, 0, {{0, 0, 8, 16}}},
        CoalesceCase{"a gap within the allowance is bridged", {{0, 0, 8, 8}, {16, 0, 24, 8}}, 64, {{0, 0, 24, 8}}},
        CoalesceCase{"a gap beyond it is not", {{0, 0, 8, 8}, {16, 0, 24, 8}}, 63, {{0, 0, 8, 8}, {16, 0, 24, 8}}},
        CoalesceCase{"diagonal tiles cost two tiles of waste", {{0, 0, 8, 8}, {8, 8, 16, 16}}, 127,
                     {{0, 0, 8, 8}, {8, 8, 16, 16}}},
        CoalesceCase{"overlap is not counted twice", {{0, 0, 10, 10}, {5, 0, 15, 10}}, 0, {{0, 0, 15, 10}}},
        CoalesceCase{"a grown rectangle reaches an earlier one on the next pass",
                     {{0, 0, 8, 8}, {0, 32, 8, 40}, {0, 8, 8, 32}}, 0, {{0, 0, 8, 40}}}),
    [](const testing::TestParamInfo<CoalesceCase>& param) {
      std::string name = param.param.name;
      // GoogleTest takes only letters, digits and underscores here, and isalnum needs a
      // non-negative value.
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// Scattered tiles like a reactive cover's: whatever merges, every damaged
// pixel stays covered, and each merge adds at most the allowance to the
// pixels sent.
TEST(CoalesceRects, CoversEveryInputPixelAndBoundsTheExtra) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int32_t> tile(0, 40);
  for (int round = 0; round < 50; ++round) {
    std::vector<PixelRect> input;
    for (int i = 0; i < 30; ++i) {
      const int32_t x = tile(random) * 8;
      const int32_t y = tile(random) * 8;
      input.push_back({x, y, x + 8, y + 8});
    }
    std::vector<PixelRect> merged = input;
    constexpr int64_t kAllowance = 256;
    coalesceRects(merged, kAllowance);
    ASSERT_LE(merged.size(), input.size());
    for (const PixelRect& r : input) {
      // One merged rectangle must hold the whole tile; cover pieced together from several does not
      // count.
      const bool covered = std::any_of(merged.begin(), merged.end(), [&](const PixelRect& m) {
        return m.left <= r.left && m.top <= r.top && m.right >= r.right && m.bottom >= r.bottom;
      });
      ASSERT_TRUE(covered) << "round " << round;
    }
    int64_t inputArea = 0;
    for (const PixelRect& r : input) inputArea += int64_t{r.width()} * r.height();
    int64_t mergedArea = 0;
    for (const PixelRect& r : merged) mergedArea += int64_t{r.width()} * r.height();
    // The ASSERT_LE above keeps this unsigned subtraction from wrapping.
    const auto merges = static_cast<int64_t>(input.size() - merged.size());
    EXPECT_LE(mergedArea, inputArea + merges * kAllowance) << "round " << round;
  }
}

}  // namespace
}  // namespace larkspin
