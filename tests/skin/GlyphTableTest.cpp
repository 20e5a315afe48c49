// The ticker font's glyph table, read by the player's BitmapFont.
#include "SkinFixture.h"

#include "gfx/BitmapFont.h"

namespace larkspin::skintest {
namespace {

class GlyphTable : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(font.loadGlyphTable(Skin::get().bytes("font_blk.afn"))); }
  [[nodiscard]] const GlyphRect& glyph(int code) const { return font.glyph(static_cast<char>(code)); }

  BitmapFont font;
};

TEST_F(GlyphTable, HeaderNamesTheSheet) {
  const auto& bytes = Skin::get().bytes("font_blk.afn");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), 4), "AFGN");
  EXPECT_EQ(le32(bytes, 4), 512u);
  EXPECT_EQ(le32(bytes, 8), 168u);
}

TEST_F(GlyphTable, ControlCodesAreEmpty) {
  for (int code = 0; code < 32; ++code) {
    const GlyphRect& g = glyph(code);
    EXPECT_TRUE(g.x == 0 && g.y == 0 && g.width == 0 && g.height == 0) << "code " << code;
  }
}

// Side by side in code order, a band starting over at x = 0 only when the
// next glyph does not fit the rest of the current one.
TEST_F(GlyphTable, GlyphsLieInSevenBandsInCodeOrder) {
  EXPECT_EQ(glyph(32).x, 0);
  EXPECT_EQ(glyph(32).y, 0);
  EXPECT_EQ(glyph(32).width, 10) << "the space advances the ticker by 3";
  for (int code = 32; code < 256; ++code) {
    const GlyphRect& g = glyph(code);
    SCOPED_TRACE(code);
    EXPECT_EQ(g.height, 24);
    EXPECT_GE(g.width, 10);
    EXPECT_LE(g.width, 24);
    EXPECT_EQ(g.y % 24, 0);
    EXPECT_LE(g.y, 144);
    EXPECT_GE(g.x, 0);
    EXPECT_LE(g.x + g.width, 512);
    if (code == 32) continue;
    const GlyphRect& before = glyph(code - 1);
    if (g.y == before.y) {
      EXPECT_EQ(g.x, before.x + before.width);
    } else {
      EXPECT_EQ(g.y, before.y + 24);
      EXPECT_EQ(g.x, 0);
      EXPECT_GT(before.x + before.width + g.width, 512) << "started a new band although it fitted";
    }
  }
}

// Every visible glyph is a bright letter wrapped in a dark halo, so it reads
// over any part of the cover.
TEST_F(GlyphTable, EveryGlyphHasInkAndAHalo) {
  const Surface& sheet = Skin::get().picture("font_blk.tga");
  for (int code = 33; code < 256; ++code) {
    if (code == 160) continue;  // no-break space
    const GlyphRect& g = glyph(code);
    int halo = 0;
    int light = 0;
    for (int y = g.y; y < g.y + g.height; ++y) {
      for (int x = g.x; x < g.x + g.width; ++x) {
        const uint32_t pixel = sheet.at(x, y);
        halo += (alphaOf(pixel) > 0 && (pixel & 0xFFu) < 60) ? 1 : 0;
        light += (alphaOf(pixel) == 255 && (pixel & 0xFFu) > 100) ? 1 : 0;
      }
    }
    EXPECT_GT(halo, 10) << "code " << code;
    EXPECT_GT(light, 0) << "code " << code << " has no bright letter inside its halo";
  }
}

}  // namespace
}  // namespace larkspin::skintest
