// The pop-up menu drawn in skin pixels, offline: its layout in the font,
// which item a point falls on, and what draw() puts where.
#include "platform/MenuPicture.h"

#include "gfx/GfxFixtures.h"
#include "platform/EmbeddedArchive.h"
#include "vfs/PakFormat.h"
#include "vfs/VirtualFileSystem.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>

namespace larkspin {
namespace {

// The picture's frame: a 1-pixel edge, 2 pixels of plate above the first
// row and below the last, labels 9 pixels inside the edge and 11 before it
// on the right; 96 pixels wide at least, 480 at most.
constexpr int32_t kTop = 3;
constexpr int32_t kLabelLeft = 10;
constexpr int32_t kMinWidth = 96;
constexpr int32_t kMaxWidth = 480;
constexpr uint32_t kBrass = 0xFFE6AA5Eu;

// Every glyph one opaque cream block of 12 x 20 (advance 5), a space 10 wide
// and empty (advance 3, and the menu's word gap of 3), code 0xE9 (é) 20 wide
// (advance 13).
constexpr uint32_t kInk = 0xFFF0E0C0u;
constexpr int32_t kGlyphHeight = 20;

// What the one blend leaves where an opaque glyph pixel lands, whatever lay
// below: each channel (c * 255) >> 8.
constexpr uint32_t kInkOnScreen = 0xFF000000u | (((0xF0u * 255) >> 8) << 16) | (((0xE0u * 255) >> 8) << 8) |
                                  ((0xC0u * 255) >> 8);

class MenuPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sheet.makeBackBuffer(64, kGlyphHeight));
    for (int32_t y = 0; y < kGlyphHeight; ++y) {
      for (int32_t x = 0; x < 12; ++x) sheet.row(y)[static_cast<size_t>(x)] = kInk;
      for (int32_t x = 32; x < 52; ++x) sheet.row(y)[static_cast<size_t>(x)] = kInk;
    }
    std::array<test::GlyphRecord, 256> records{};
    records.fill({0, 0, 12, kGlyphHeight});
    records[' '] = {12, 0, 10, kGlyphHeight};
    records[0xE9] = {32, 0, 20, kGlyphHeight};
    ASSERT_TRUE(font.loadGlyphTable(test::glyphTable(records, 64, kGlyphHeight)));
    font.setSheet(&sheet);
  }

  static std::vector<MenuItem> items(std::initializer_list<const char*> labels) {
    std::vector<MenuItem> out;
    uint32_t id = 1;
    for (const char* label : labels) out.push_back({id++, label});
    return out;
  }

  // The columns of a row of the picture that show ink.
  static std::set<int32_t> inkColumns(const MenuPicture& picture, int32_t y) {
    std::set<int32_t> columns;
    const PixelView view = picture.pixels();
    for (int32_t x = 0; x < view.width; ++x) {
      if (view.pixels[static_cast<size_t>(y * view.width + x)] == kInkOnScreen) columns.insert(x);
    }
    return columns;
  }
  static std::set<int32_t> span(int32_t from, int32_t to) {
    std::set<int32_t> columns;
    for (int32_t x = from; x < to; ++x) columns.insert(x);
    return columns;
  }

  Surface sheet;
  BitmapFont font;
};

TEST_F(MenuPictureTest, ItemsStackOneFontRowEachAndTheLongestLabelSetsTheWidth) {
  struct Case {
    const char* what;
    std::vector<MenuItem> items;
    int32_t labelWidth;  // of the longest label
  };
  const Case cases[] = {
      {"short labels keep the narrowest menu", items({"Play", "Quit"}), 27},
      // 20 letters and a space: 20 * 5 + 6 - 5 + 12.
      {"a long label widens it", items({"Play", "Abcdefghij klmnopqrst"}), 113},
      // 19 letters advance 5 each; é is one glyph 20 wide, not two bytes.
      {"UTF-8 shown in the font's code page", items({"Abcdefghijklmnopqrs\xC3\xA9"}), 18 * 5 + 5 + 20},
  };
  for (const Case& c : cases) {
    const MenuPicture picture(c.items, &font);
    EXPECT_EQ(picture.width(), std::max(kMinWidth, 1 + 9 + c.labelWidth + 11 + 1)) << c.what;
    EXPECT_EQ(picture.height(), 2 * kTop + static_cast<int32_t>(c.items.size()) * kGlyphHeight) << c.what;
    ASSERT_EQ(picture.itemCount(), c.items.size());
    for (size_t i = 0; i < c.items.size(); ++i) {
      const int32_t top = kTop + static_cast<int32_t>(i) * kGlyphHeight;
      EXPECT_EQ(picture.itemRect(i), (PixelRect{1, top, picture.width() - 1, top + kGlyphHeight})) << c.what;
      EXPECT_EQ(picture.itemId(i), c.items[i].id);
    }
  }
}

TEST_F(MenuPictureTest, APointFallsOnTheItemOfItsRowAndOnNoneOnTheEdgeOrOutside) {
  const MenuPicture picture(items({"Play", "Next track", "Show", "Quit"}), &font);
  const int32_t w = picture.width();
  const int32_t h = picture.height();
  ASSERT_EQ(h, 86);
  struct Case {
    int32_t x, y;
    int expected;
  };
  const Case cases[] = {
      {w / 2, kTop, 0},       {w / 2, kTop + 19, 0}, {w / 2, kTop + 20, 1}, {1, 45, 2},
      {w - 2, kTop + 79, 3},  {w / 2, 1, 0},         {w / 2, h - 2, 3},  // the plate's gaps count
      {0, 40, MenuPicture::kNone},  {w - 1, 40, MenuPicture::kNone},    // the edge
      {w / 2, 0, MenuPicture::kNone}, {w / 2, h - 1, MenuPicture::kNone},
      {-3, 40, MenuPicture::kNone},  {w, 40, MenuPicture::kNone},       // outside
      {w / 2, -1, MenuPicture::kNone}, {w / 2, h + 20, MenuPicture::kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(picture.itemAt(c.x, c.y), c.expected) << c.x << "," << c.y;

  const MenuPicture none({}, &font);
  EXPECT_EQ(none.itemAt(none.width() / 2, none.height() / 2), MenuPicture::kNone);
}

TEST_F(MenuPictureTest, LabelsAreDrawnWhereLaidOutAndStopAtTheEdge) {
  const std::string longest(120, 'W');
  MenuPicture picture(items({"Play", "Next track", longest.c_str()}), &font);
  picture.draw(MenuPicture::kNone);
  const int32_t middle = kGlyphHeight / 2;
  EXPECT_EQ(inkColumns(picture, kTop + middle), span(kLabelLeft, kLabelLeft + 27)) << "Play";
  // N, e, x, t; the space draws nothing and advances 6; t, r, a, c, k.
  std::set<int32_t> nextTrack = span(kLabelLeft, kLabelLeft + 5 * 3 + 12);
  const std::set<int32_t> track = span(kLabelLeft + 4 * 5 + 6, kLabelLeft + 4 * 5 + 6 + 4 * 5 + 12);
  nextTrack.insert(track.begin(), track.end());
  EXPECT_EQ(inkColumns(picture, kTop + kGlyphHeight + middle), nextTrack) << "Next track";
  // The widest menu; its label ends with the last whole glyph before the edge.
  ASSERT_EQ(picture.width(), kMaxWidth);
  const std::set<int32_t> cut = inkColumns(picture, kTop + 2 * kGlyphHeight + middle);
  ASSERT_FALSE(cut.empty());
  EXPECT_EQ(*cut.begin(), kLabelLeft);
  EXPECT_LE(*cut.rbegin(), kMaxWidth - 2);
  EXPECT_GT(*cut.rbegin(), kMaxWidth - 2 - 5);

  MenuPicture blind(items({"Play"}), nullptr);
  blind.draw(MenuPicture::kNone);
  EXPECT_TRUE(inkColumns(blind, kTop + middle).empty()) << "no font, no labels";
  EXPECT_EQ(blind.width(), kMinWidth);
  EXPECT_EQ(blind.height(), 2 * kTop + 24) << "the skin's row height";
}

TEST_F(MenuPictureTest, APlateWithABrassEdgeRoundedCornersAndOnlyTheLitRowChanged) {
  MenuPicture picture(items({"Play", "Next track", "Show", "Quit"}), &font);
  picture.draw(MenuPicture::kNone);
  const PixelView view = picture.pixels();
  const std::vector<uint32_t> plain(view.pixels.begin(), view.pixels.end());
  const int32_t w = view.width;
  const int32_t h = view.height;
  const auto at = [&](const std::vector<uint32_t>& p, int32_t x, int32_t y) {
    return p[static_cast<size_t>(y * w + x)];
  };

  // Each corner: its pixel and the two beside it on the edge are cut, the
  // one inside them is the edge's.
  for (const auto& [x, y, dx, dy] : std::array<std::array<int32_t, 4>, 4>{
           {{0, 0, 1, 1}, {w - 1, 0, -1, 1}, {0, h - 1, 1, -1}, {w - 1, h - 1, -1, -1}}}) {
    EXPECT_EQ(at(plain, x, y), 0u);
    EXPECT_EQ(at(plain, x + dx, y), 0u);
    EXPECT_EQ(at(plain, x, y + dy), 0u);
    EXPECT_EQ(at(plain, x + dx, y + dy), kBrass);
  }
  size_t opaque = 0;
  for (const uint32_t pixel : plain) opaque += pixel >> 24 == 0xFF ? 1 : 0;
  EXPECT_EQ(opaque, plain.size() - 12) << "all but the corners' cuts";
  for (const int32_t x : {2, w / 2, w - 3}) {
    EXPECT_EQ(at(plain, x, 0), kBrass);
    EXPECT_EQ(at(plain, x, h - 1), kBrass);
  }
  for (const int32_t y : {2, h / 2, h - 3}) {
    EXPECT_EQ(at(plain, 0, y), kBrass);
    EXPECT_EQ(at(plain, w - 1, y), kBrass);
  }

  picture.draw(2);
  const std::vector<uint32_t> lit(view.pixels.begin(), view.pixels.end());
  const PixelRect row = picture.itemRect(2);
  size_t changed = 0;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      if (at(plain, x, y) == at(lit, x, y)) continue;
      ++changed;
      EXPECT_TRUE(x >= row.left && x < row.right && y >= row.top && y < row.bottom) << x << "," << y;
    }
  }
  EXPECT_GT(changed, static_cast<size_t>(row.width() * row.height() / 2)) << "the lit row stands out";
  EXPECT_EQ(inkColumns(picture, row.top + kGlyphHeight / 2), span(kLabelLeft, kLabelLeft + 27)) << "Show, lit";

  picture.draw(MenuPicture::kNone);
  EXPECT_TRUE(std::equal(plain.begin(), plain.end(), view.pixels.begin())) << "unlit again";
  picture.draw(7);
  EXPECT_TRUE(std::equal(plain.begin(), plain.end(), view.pixels.begin())) << "an index past the items lights none";
}

// The player's own skin font: each of the player's labels fits whole, on a
// row of its own.
TEST(MenuPictureWithTheSkinFont, ThePlayersLabelsFitWhole) {
  PakFormat pak;
  VirtualFileSystem files;
  files.registerFormat(pak);
  ASSERT_TRUE(files.mountByExtension("data.pak", embeddedArchive()));
  BitmapFont font;
  ASSERT_TRUE(font.loadGlyphFile(files, "data/font_blk.afn"));
  const auto sheetBytes = files.readWholeFile("data/font_blk.tga");
  ASSERT_TRUE(sheetBytes);
  Surface sheet;
  ASSERT_EQ(sheet.loadTga(*sheetBytes, false), ImageStatus::Loaded);
  font.setSheet(&sheet);
  files.unmountAll();

  const std::vector<MenuItem> items{{1, "Pause"}, {2, "Next track"}, {3, "Hide"}, {4, "Quit"}};
  MenuPicture picture(items, &font);
  EXPECT_EQ(picture.height(), 2 * kTop + 4 * 24);
  EXPECT_GE(picture.width(), kMinWidth);
  EXPECT_LT(picture.width(), 160) << "a menu, not a banner";
  picture.draw(MenuPicture::kNone);
  const PixelView view = picture.pixels();
  // The letters are cream on the dark plate: every row has bright pixels,
  // and none lie in the last 8 columns before the edge (nothing was cut).
  for (size_t i = 0; i < items.size(); ++i) {
    const PixelRect row = picture.itemRect(i);
    int32_t rightmost = -1;
    for (int32_t y = row.top; y < row.bottom; ++y) {
      for (int32_t x = row.left; x < row.right; ++x) {
        const uint32_t pixel = view.pixels[static_cast<size_t>(y * view.width + x)];
        if (((pixel >> 8) & 0xFFu) > 0xC0u) rightmost = std::max(rightmost, x);
      }
    }
    EXPECT_GT(rightmost, kLabelLeft) << items[i].label;
    EXPECT_LT(rightmost, picture.width() - 8) << items[i].label;
  }
}

}  // namespace
}  // namespace larkspin
