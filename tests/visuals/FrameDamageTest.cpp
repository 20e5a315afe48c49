// The damage grid: what is marked comes back as rectangles that cover it,
// whole tiles, joined across rows, and nothing more.
#include "visuals/FrameDamage.h"
#include "visuals/OverlayPainter.h"

#include <gtest/gtest.h>

#include <vector>

namespace larkspin {
namespace {

// The order of the rectangles counts, because the tests compare the whole vector with a literal
// list.
std::vector<PixelRect> rectsOf(const FrameDamage& damage) {
  std::vector<PixelRect> rects;
  damage.collectRects(rects);
  return rects;
}

TEST(FrameDamageGrid, MarksComeBackAsJoinedTileRectangles) {
  struct Case {
    const char* what;
    std::vector<PixelRect> marked;
    std::vector<PixelRect> expected;
  };
  // Tiles are 8 by 8 and right and bottom edges are exclusive. For {425, 245, 500, 300} the left
  // edge rounds down to 424 and the top to 240; the right edge is cut to 430, which leaves a tile
  // only 6 pixels wide, and the bottom to 248.
  const Case cases[] = {
      {"nothing", {}, {}},
      {"one pixel: its tile", {{9, 9, 10, 10}}, {{8, 8, 16, 16}}},
      {"a column of tiles joins into one", {{3, 0, 4, 30}}, {{0, 0, 8, 32}}},
      {"two runs in a row stay apart", {{0, 0, 1, 1}, {40, 2, 41, 3}}, {{0, 0, 8, 8}, {40, 0, 48, 8}}},
      {"a run of another width starts a new rectangle", {{0, 0, 16, 8}, {0, 8, 8, 16}},
       {{0, 0, 16, 8}, {0, 8, 8, 16}}},
      {"edge tiles end at the picture", {{425, 245, 500, 300}}, {{424, 240, 430, 248}}},
      {"outside is ignored", {{-20, -20, -1, -1}, {430, 0, 440, 10}}, {}},
  };
  for (const Case& c : cases) {
    FrameDamage damage;
    damage.reset(430, 248);
    for (const PixelRect& r : c.marked) damage.addRect(r);
    EXPECT_EQ(rectsOf(damage), c.expected) << c.what;
  }
}

TEST(FrameDamageGrid, EveryMarkedPixelIsCoveredOnceAndTouchesTellsTheTiles) {
  FrameDamage damage;
  damage.reset(430, 248);
  // The first two pixels share a tile, so it is marked twice and must still come back once. The
  // last two lie in tiles one above the other, at x 200..207, rows 96..103 and 104..111.
  const std::vector<std::pair<int32_t, int32_t>> pixels = {{0, 0}, {7, 7}, {8, 8}, {429, 247}, {200, 100}, {201, 108}};
  for (const auto& [x, y] : pixels) {
    const uint32_t tile = FrameDamage::tileOf(x, y, 430);
    damage.addTiles({&tile, 1});
  }
  // The number after the bottom-right pixel's tile, handed in to see that the marks checked below
  // still hold.
  const uint32_t outside = FrameDamage::tileOf(429, 247, 430) + 1;
  damage.addTiles({&outside, 1});
  const auto rects = rectsOf(damage);
  for (const auto& [x, y] : pixels) {
    int covered = 0;
    // Each comparison adds 0 or 1, so the sum is the number of rectangles holding the pixel; 2
    // would mean that rectangles overlap.
    for (const PixelRect& r : rects) covered += x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    EXPECT_EQ(covered, 1) << x << "," << y;
  }
  // The right edge is exclusive: 201 reaches column 200, the first of the marked tile, while 199
  // ends at column 198 in the unmarked tile before it.
  EXPECT_TRUE(damage.touches({190, 95, 201, 101}));
  EXPECT_FALSE(damage.touches({190, 95, 199, 101})) << "the tiles left of the pixel's";
  EXPECT_FALSE(damage.touches({100, 100, 150, 150}));
  damage.markAll();
  EXPECT_TRUE(damage.everything());
  EXPECT_EQ(rectsOf(damage), (std::vector<PixelRect>{{0, 0, 430, 248}}));
  damage.clear();
  EXPECT_TRUE(damage.empty());
}

TEST(ClippedBlit, KeepsSourceAndDestinationTogether) {
  std::vector<uint32_t> destination(100 * 100), source(40 * 40);
  BlitRequest blit;
  blit.destinationPixels = destination;
  blit.destinationWidth = blit.destinationHeight = 100;
  blit.sourcePixels = source;
  blit.sourceWidth = blit.sourceHeight = 40;
  blit.destinationX = -5;  // the first five columns fall off the destination
  blit.destinationY = 10;
  blit.sourceY = 2;
  blit.width = 30;
  blit.height = 20;
  // The blit covers columns -5..24 and rows 10..29 of the destination. Clipping moves its left
  // edge from -5 to 8, 13 columns, and its top from 10 to 15, 5 rows. The source origin must move
  // by the same steps, from 0 to 13 and from 2 to 7, or the picture would shift.
  const BlitRequest part = clippedBlit(blit, {8, 15, 100, 18});
  EXPECT_EQ(blitDestinationRect(part), (PixelRect{8, 15, 25, 18}));
  EXPECT_EQ(part.sourceX, 13);
  EXPECT_EQ(part.sourceY, 7);
  EXPECT_TRUE(blitDestinationRect(clippedBlit(blit, {50, 0, 60, 100})).empty());
}

}  // namespace
}  // namespace larkspin
