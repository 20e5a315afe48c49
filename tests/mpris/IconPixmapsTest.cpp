// The icon pictures a StatusNotifierItem carries: the right source for each
// size, the bus's byte order, and resampling that neither darkens soft
// edges nor smears sharp ones.
#include "mpris/IconPixmaps.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace larkspin::mpris {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

Surface picture(int32_t side, const std::vector<uint32_t>& pixels) {
  Surface surface;
  EXPECT_TRUE(surface.makeBackBuffer(side, side));
  for (size_t i = 0; i < surface.pixels().size(); ++i) surface.pixels()[i] = pixels[i % pixels.size()];
  return surface;
}

std::vector<int32_t> sidesOf(const std::vector<IconPixmap>& pixmaps) {
  std::vector<int32_t> sides;
  for (const IconPixmap& pixmap : pixmaps) sides.push_back(pixmap.width);
  return sides;
}

TEST(IconPixmaps, EverySizeComesFromTheNearestPictureAtLeastAsLarge) {
  std::vector<Surface> pictures;
  // Each picture its own colour, so the source of each size shows.
  pictures.push_back(picture(48, {0xFF000048}));
  pictures.push_back(picture(16, {0xFF000016}));
  pictures.push_back(picture(32, {0xFF000032}));
  const std::vector<IconPixmap> pixmaps = iconPixmaps(pictures);
  ASSERT_THAT(sidesOf(pixmaps), ElementsAre(16, 22, 24, 32, 48, 64));
  const std::array<uint8_t, 6> sources{0x16, 0x32, 0x32, 0x32, 0x48, 0x48};
  for (size_t i = 0; i < pixmaps.size(); ++i) {
    const IconPixmap& pixmap = pixmaps[i];
    EXPECT_EQ(pixmap.height, pixmap.width);
    ASSERT_EQ(pixmap.argb.size(), static_cast<size_t>(pixmap.width * pixmap.height * 4));
    // A R G B: opaque, the blue of the picture it came from.
    EXPECT_THAT(std::vector<uint8_t>(pixmap.argb.begin(), pixmap.argb.begin() + 4),
                ElementsAre(0xFF, 0x00, 0x00, sources[i]))
        << pixmap.width;
  }
}

TEST(IconPixmaps, APictureOfTheSizeItselfIsCarriedPixelForPixel) {
  std::vector<Surface> pictures;
  pictures.push_back(picture(2, {0x80112233, 0xFF445566, 0x00000000, 0x01020304}));
  const std::array<int32_t, 1> sides{2};
  const std::vector<IconPixmap> pixmaps = iconPixmaps(pictures, sides);
  ASSERT_EQ(pixmaps.size(), 1u);
  EXPECT_THAT(pixmaps[0].argb, ElementsAreArray({0x80, 0x11, 0x22, 0x33, 0xFF, 0x44, 0x55, 0x66,  //
                                                 0x00, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04}));
}

TEST(IconPixmaps, AReductionAveragesTheAreaWithoutDarkeningSoftEdges) {
  std::vector<Surface> pictures;
  // Red opaque beside transparent black: half covered, and still red.
  pictures.push_back(picture(2, {0xFFFF0000, 0x00000000}));
  const std::array<int32_t, 1> sides{1};
  const std::vector<IconPixmap> pixmaps = iconPixmaps(pictures, sides);
  ASSERT_EQ(pixmaps.size(), 1u);
  EXPECT_THAT(pixmaps[0].argb, ElementsAre(0x80, 0xFF, 0x00, 0x00));
}

TEST(IconPixmaps, AnEnlargementKeepsWholePixelsWhole) {
  std::vector<Surface> pictures;
  // Two columns, white and black; three columns out: the middle one
  // straddles both, the outer ones stay as they were.
  pictures.push_back(picture(2, {0xFFFFFFFF, 0xFF000000}));
  const std::array<int32_t, 1> sides{3};
  const std::vector<IconPixmap> pixmaps = iconPixmaps(pictures, sides);
  ASSERT_EQ(pixmaps.size(), 1u);
  const std::vector<uint8_t>& row = pixmaps[0].argb;
  EXPECT_THAT(std::vector<uint8_t>(row.begin(), row.begin() + 12),
              ElementsAre(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0x80, 0x80, 0xFF, 0x00, 0x00, 0x00));
}

TEST(IconPixmaps, NoPicturesGiveNoPixmaps) {
  EXPECT_TRUE(iconPixmaps({}).empty());
  std::vector<Surface> empty(1);
  EXPECT_TRUE(iconPixmaps(empty).empty());
}

}  // namespace
}  // namespace larkspin::mpris
