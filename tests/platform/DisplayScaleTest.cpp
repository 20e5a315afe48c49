/*
 * Checks the arithmetic that shows a skin at one, two or three times its size: choosing the scale
 * from a DPI or from text, enlarging pixels into a caller's buffer, and converting rectangles, row
 * runs and pointer positions. The functions are called on values and buffers local to each test,
 * so the tests share no state and can run in any order.
 */
#include "platform/DisplayScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace larkspin {
namespace {

// The scale steps up at three quarters past a whole number: 168 / 96 = 1.75 gives 2, while 144 /
// 96 = 1.5 stays 1. It stops at 3, and zero, negative or non-finite values give 1.
TEST(DisplayScale, DpiGivesTheNearestScaleThatIsNotMuchTooLarge) {
  const struct {
    double dpi;
    int scale;
  } cases[] = {{96, 1},  {120, 1}, {144, 1}, {167.9, 1}, {168, 2}, {192, 2}, {240, 2}, {263, 2},
               {264, 3}, {288, 3}, {384, 3}, {0, 1},     {-96, 1}, {NAN, 1}, {INFINITY, 1}};
  for (const auto& c : cases) EXPECT_EQ(scaleForDpi(c.dpi), c.scale) << c.dpi;
}

TEST(DisplayScale, ExplicitScaleIsAWholeNumberFromOneToThree) {
  EXPECT_EQ(parseScale("1"), 1);
  EXPECT_EQ(parseScale("2"), 2);
  EXPECT_EQ(parseScale(" 3\t"), 3);
  for (const char* nonsense : {"", " ", "0", "4", "-2", "1.5", "2x", "two", "99999999999"})
    EXPECT_EQ(parseScale(nonsense), std::nullopt) << '"' << nonsense << '"';
}

TEST(DisplayScale, EachPixelBecomesABlockAndOnlyTheRectangleIsWritten) {
  // 3 x 2 source, enlarged twice into a 6 x 4 target with a wider stride.
  const std::vector<uint32_t> source = {1, 2, 3, 4, 5, 6};
  const PixelView view{source, 3, 2};
  // One more than the 6 pixels written per row, so the 0xEE column shows any write past a row's
  // end.
  constexpr int32_t kStride = 7;
  std::vector<uint32_t> whole(kStride * 4, 0xEE);
  enlargePixels(view, {0, 0, 3, 2}, 2, whole, kStride);
  const std::vector<uint32_t> expected = {1, 1, 2, 2, 3, 3, 0xEE, 1, 1, 2, 2, 3, 3, 0xEE,
                                          4, 4, 5, 5, 6, 6, 0xEE, 4, 4, 5, 5, 6, 6, 0xEE};
  EXPECT_EQ(whole, expected);

  std::vector<uint32_t> part(kStride * 4, 0);
  // Only source pixel (1, 1), value 5, is left, which fills columns and rows 2 to 3.
  enlargePixels(view, {1, 1, 2, 5}, 2, part, kStride);  // clipped to the source
  std::vector<uint32_t> partExpected(kStride * 4, 0);
  for (const int at : {2 * kStride + 2, 2 * kStride + 3, 3 * kStride + 2, 3 * kStride + 3}) partExpected[at] = 5;
  EXPECT_EQ(part, partExpected);
}

TEST(DisplayScale, ATargetTooSmallIsLeftAlone) {
  const std::vector<uint32_t> source = {1, 2, 3, 4};
  std::vector<uint32_t> target(15, 0);
  // Four rows of 4 need 16 pixels. With 15, not even the rows that fit are written.
  enlargePixels({source, 2, 2}, {0, 0, 2, 2}, 2, target, 4);
  EXPECT_EQ(target, std::vector<uint32_t>(15, 0));
}

TEST(DisplayScale, RectanglesRunsAndPointerFollowTheScale) {
  EXPECT_EQ(scaledRect({1, 2, 3, 4}, 3), (PixelRect{3, 6, 9, 12}));
  const std::vector<RowRun> runs = {{2, 5, 1}};
  EXPECT_EQ(scaledRuns(runs, 2), (std::vector<RowRun>{{4, 10, 2}, {4, 10, 3}}));
  EXPECT_EQ(scaledRuns(runs, 1), runs);
  const struct {
    int32_t value;
    int scale;
    int32_t skin;
  } points[] = {{0, 2, 0}, {1, 2, 0}, {2, 2, 1}, {859, 2, 429}, {-1, 2, -1}, {-2, 2, -1}, {-3, 2, -2}, {-1, 1, -1}};
  // Division rounds down, not towards zero: -1 at scale 2 gives -1, or a pointer just outside
  // would count as column 0.
  for (const auto& p : points) EXPECT_EQ(unscaledCoordinate(p.value, p.scale), p.skin) << p.value << " / " << p.scale;
}

}  // namespace
}  // namespace larkspin
