// The region of the opaque fallback is exactly the union of the row runs,
// clipped to the window.
#include "platform/win32/WindowRegion.h"

#include <gtest/gtest.h>

#include <vector>

namespace larkspin::win32 {
namespace {

[[nodiscard]] std::vector<RECT> rectanglesOf(HRGN region) {
  // The first call, without a buffer, only tells the size; the second one fills a buffer of that
  // size.
  const DWORD bytes = GetRegionData(region, 0, nullptr);
  // A failed call gives 0 bytes, which ends here as an empty list before the header is read.
  if (bytes < sizeof(RGNDATAHEADER)) return {};
  std::vector<std::byte> buffer(bytes);
  auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
  if (data == nullptr || GetRegionData(region, bytes, data) == 0) return {};
  const auto* first = reinterpret_cast<const RECT*>(data->Buffer);
  return {first, first + data->rdh.nCount};
}

TEST(WindowRegion, IsTheUnionOfTheRunsClippedToTheWindow) {
  // In a window of 10 by 5, -4..2 becomes 0..2 and 8..50 becomes 8..10. Row 10 is below the
  // window, and 3..3 has no width.
  const std::vector<RowRun> runs{{0, 3, 0}, {5, 9, 0}, {-4, 2, 1}, {8, 50, 1}, {1, 2, 10}, {3, 3, 0}};
  const RegionHandle region = regionFromRuns(runs, 10, 5);
  ASSERT_TRUE(region);
  const std::vector<RECT> rectangles = rectanglesOf(region.get());
  ASSERT_EQ(rectangles.size(), 4u);
  const auto same = [](const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  // Region data lists its rectangles from top to bottom and then left to right, so fixed indexes
  // can be compared.
  EXPECT_TRUE(same(rectangles[0], RECT{0, 0, 3, 1}));
  EXPECT_TRUE(same(rectangles[1], RECT{5, 0, 9, 1}));
  EXPECT_TRUE(same(rectangles[2], RECT{0, 1, 2, 2}));
  EXPECT_TRUE(same(rectangles[3], RECT{8, 1, 10, 2})) << "clipped at the right edge";
}

TEST(WindowRegion, NoRunInsideGivesNoRegion) {
  EXPECT_FALSE(regionFromRuns({}, 10, 5));
  // Rows -1 and 5 lie just outside 0..4, and 12 is beyond the width of 10.
  const std::vector<RowRun> outside{{0, 3, -1}, {0, 3, 5}, {12, 20, 0}};
  EXPECT_FALSE(regionFromRuns(outside, 10, 5));
}

}  // namespace
}  // namespace larkspin::win32
