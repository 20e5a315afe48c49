#include "GfxFixtures.h"
#include "gfx/BitmapFont.h"
#include "support/TempTree.h"
#include "vfs/VirtualFileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <vector>

namespace larkspin {
namespace {

using test::bgra;
using test::GlyphRecord;

// A sheet of 40 x 30 whose pixel (x, y) has blue x, green y, red 200 and full
// alpha, so a blended pixel tells where in the sheet it came from. The table
// follows the skin's layout for a few codes.
class BitmapFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    records[32] = {0, 0, 10, 24};       // space
    records[65] = {12, 2, 15, 24};      // 'A'
    records[233] = {20, 3, 6, 5};       // é in Latin-1
    records[200] = {35, 25, 20, 20};    // leaves the sheet to the right and below
    records[201] = {-4, -2, 6, 5};      // starts left of and above the sheet
    records[202] = {0, 0, -5, 24};      // negative width
    ASSERT_TRUE(font.loadGlyphTable(test::glyphTable(records)));
    std::vector<uint32_t> pixels(40 * 30);
    for (uint32_t y = 0; y < 30; ++y) {
      for (uint32_t x = 0; x < 40; ++x) pixels[y * 40 + x] = bgra(x, y, 200, 255);
    }
    ASSERT_EQ(sheet.loadTga(test::tgaFile(40, 30, pixels), false), ImageStatus::Loaded);
    font.setSheet(&sheet);
    ASSERT_TRUE(frame.makeBackBuffer(64, 32));
  }

  // The frame's pixels that a draw changed.
  [[nodiscard]] size_t changedPixels() const {
    return static_cast<size_t>(std::count_if(frame.pixels().begin(), frame.pixels().end(),
                                             [](uint32_t p) { return p != 0; }));
  }

  std::array<GlyphRecord, 256> records{};
  BitmapFont font;
  Surface sheet;
  Surface frame;
};

TEST_F(BitmapFontTest, ControlCodesDrawNothingAndAdvanceZero) {
  for (int code = 0; code < 32; ++code) {
    EXPECT_EQ(font.drawGlyph(frame, 5, 5, static_cast<char>(code), 256), 0) << code;
  }
  EXPECT_EQ(changedPixels(), 0u);
}

TEST_F(BitmapFontTest, SpaceDrawsItsRectangleAndReturnsItsWidth) {
  EXPECT_EQ(font.drawGlyph(frame.pixels(), frame.width(), frame.height(), 3, 4, ' ', 256), 10);
  EXPECT_EQ(changedPixels(), 10u * 24u);
  // Sheet (0, 0) lands at (3, 4) and sheet (9, 23) at (12, 27), blended at full alpha.
  EXPECT_EQ(frame.at(3, 4), test::referenceBlend(bgra(0, 0, 200, 255), 0, 256));
  EXPECT_EQ(frame.at(12, 27), test::referenceBlend(bgra(9, 23, 200, 255), 0, 256));
  EXPECT_EQ(frame.at(13, 27), 0u);
}

TEST_F(BitmapFontTest, CodeIsTakenAsAnUnsignedByte) {
  const char signedCode = static_cast<char>(0xE9);
  EXPECT_EQ(font.glyph(signedCode).x, 20);
  EXPECT_EQ(font.drawGlyph(frame, 0, 0, signedCode, 256), 6);
  EXPECT_EQ(changedPixels(), 6u * 5u);
  EXPECT_EQ(frame.at(0, 0), test::referenceBlend(bgra(20, 3, 200, 255), 0, 256));
}

TEST_F(BitmapFontTest, RectanglesOutsideTheSheetOrFrameAreClipped) {
  // Only sheet columns 35..39 and rows 25..29 exist.
  EXPECT_EQ(font.drawGlyph(frame, 1, 1, static_cast<char>(200), 256), 20);
  EXPECT_EQ(changedPixels(), 5u * 5u);
  EXPECT_EQ(frame.at(1, 1), test::referenceBlend(bgra(35, 25, 200, 255), 0, 256));

  frame.destroy();
  ASSERT_TRUE(frame.makeBackBuffer(64, 32));
  // The part left of and above the sheet is skipped where it would have gone.
  EXPECT_EQ(font.drawGlyph(frame, 10, 10, static_cast<char>(201), 256), 6);
  EXPECT_EQ(changedPixels(), 2u * 3u);
  EXPECT_EQ(frame.at(14, 12), test::referenceBlend(bgra(0, 0, 200, 255), 0, 256));

  frame.destroy();
  ASSERT_TRUE(frame.makeBackBuffer(64, 32));
  EXPECT_EQ(font.drawGlyph(frame, 0, 0, static_cast<char>(202), 256), -5);
  EXPECT_EQ(font.drawGlyph(frame, 60, 30, 'A', 256), 15);
  EXPECT_EQ(font.drawGlyph(frame, -100, -100, 'A', 256), 15);
  EXPECT_EQ(changedPixels(), 4u * 2u);
}

TEST_F(BitmapFontTest, AlphaScalesTheGlyph) {
  (void)font.drawGlyph(frame, 0, 0, 'A', 128);
  EXPECT_EQ(frame.at(0, 0), test::referenceBlend(bgra(12, 2, 200, 255), 0, 128));
  EXPECT_EQ(frame.at(0, 0), bgra(5, 0, 99, 0));
}

TEST_F(BitmapFontTest, WithoutASheetNothingIsDrawn) {
  font.setSheet(nullptr);
  EXPECT_EQ(font.drawGlyph(frame, 0, 0, 'A', 256), 15);
  EXPECT_EQ(changedPixels(), 0u);
}

TEST(BitmapFont, RefusesAShortTableAndKeepsTheRecords) {
  std::array<GlyphRecord, 256> records{};
  records[48] = {197, 0, 14, 24};
  const auto table = test::glyphTable(records);
  ASSERT_EQ(table.size(), kGlyphTableSize);
  EXPECT_EQ(kGlyphTableSize, 4108u);

  BitmapFont font;
  ASSERT_TRUE(font.loadGlyphTable(table));
  EXPECT_EQ(font.glyph('0').x, 197);
  EXPECT_EQ(font.glyph('0').width, 14);
  EXPECT_FALSE(font.loadGlyphTable(std::span(table).first(4107)));
  EXPECT_FALSE(font.loadGlyphTable({}));
  EXPECT_EQ(font.glyph('0').x, 197);
}

TEST(BitmapFont, LoadsTheTableThroughTheFileLayer) {
  std::array<GlyphRecord, 256> records{};
  records[69] = {0, 24, 16, 24};
  const testing::TempTree tree;
  const std::filesystem::path& folder = tree.root();
  const auto path = folder / "font_blk.afn";
  {
    const auto table = test::glyphTable(records);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(table.data()), static_cast<std::streamsize>(table.size()));
  }
  VirtualFileSystem files;
  BitmapFont font;
  EXPECT_FALSE(font.loadGlyphFile(files, (folder / "missing.afn").string()));
  EXPECT_EQ(font.glyph('E').width, 0);
  EXPECT_TRUE(font.loadGlyphFile(files, path.string()));
  EXPECT_EQ(font.glyph('E').y, 24);
  EXPECT_EQ(font.glyph('E').width, 16);
}

}  // namespace
}  // namespace larkspin
