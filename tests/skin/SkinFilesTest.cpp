// Every file of the skin: present in data.pak, the exact TGA layout the
// player reads, and the same bytes on every build.
#include "SkinFixture.h"
#include "support/TempTree.h"

#include <cstdlib>
#include <string_view>

namespace larkspin::skintest {
namespace {

// Header fields and footer that every skin TGA carries.
void expectTgaLayout(const std::vector<std::byte>& tga, int width, int height, const char* name) {
  SCOPED_TRACE(name);
  // Header, four bytes a pixel, footer: a 16 by 16 icon comes to 18 + 1024 + 26 = 1068 bytes. This
  // check is fatal because the reads below rely on the size, but it leaves only this helper, and
  // the calling test goes on.
  ASSERT_EQ(tga.size(), 18u + static_cast<size_t>(width) * static_cast<size_t>(height) * 4u + 26u);
  const auto byte = [&](size_t i) { return static_cast<unsigned>(tga[i]); };
  EXPECT_EQ(byte(0), 0u) << "no id field";
  EXPECT_EQ(byte(1), 0u) << "no colour map";
  EXPECT_EQ(byte(2), 2u) << "uncompressed true colour";
  // The colour map's description and the picture's origin, all zero.
  for (size_t i = 3; i < 12; ++i) EXPECT_EQ(byte(i), 0u) << "byte " << i;
  // The low byte comes first: a width of 430 is stored as 174 and 1, and 174 | 1 << 8 gives 430
  // again.
  EXPECT_EQ(byte(12) | byte(13) << 8, static_cast<unsigned>(width));
  EXPECT_EQ(byte(14) | byte(15) << 8, static_cast<unsigned>(height));
  EXPECT_EQ(byte(16), 32u);
  // The low four bits announce 8 bits of alpha, and the clear bit 5 means that rows are stored
  // from the bottom up.
  EXPECT_EQ(byte(17), 0x08u);
  const size_t footer = tga.size() - 26;
  // Both offsets in the footer are zero: there is no extension area and no developer area.
  EXPECT_EQ(le32(tga, footer), 0u);
  EXPECT_EQ(le32(tga, footer + 4), 0u);
  const std::string_view signature(reinterpret_cast<const char*>(tga.data() + footer + 8), 18);
  // The length is spelled out so that the closing zero byte is compared too; a view made from the
  // bare literal would end before it.
  EXPECT_EQ(signature, std::string_view("TRUEVISION-XFILE.\0", 18));
}

TEST(SkinFiles, PicturesHaveTheirSizesAndTheTgaLayout) {
  const Skin& skin = Skin::get();
  for (const SkinFile& file : kPictures) {
    expectTgaLayout(skin.bytes(file.name), file.width, file.height, file.name);
    EXPECT_EQ(skin.picture(file.name).width(), file.width) << file.name;
    EXPECT_EQ(skin.picture(file.name).height(), file.height) << file.name;
  }
  EXPECT_EQ(skin.bytes("font_blk.afn").size(), 4108u);
}

TEST(SkinFiles, IconsAndCursorAreWrittenBesideTheArchive) {
  struct Extra {
    const char* name;
    int side;
  };
  for (const Extra& extra : {Extra{"icon_48.tga", 48}, Extra{"icon_32.tga", 32}, Extra{"icon_16.tga", 16},
                             Extra{"cursor_hand.tga", 32}}) {
    // Read from the disk, since Skin holds only what is in the archive. A missing file comes back
    // as no bytes and fails the size check.
    const auto bytes = readDiskFile(std::filesystem::path(LARKSPIN_SKIN_EXTRA) / extra.name);
    expectTgaLayout(bytes, extra.side, extra.side, extra.name);
    Surface surface;
    ASSERT_EQ(surface.loadTga(bytes, false), ImageStatus::Loaded) << extra.name;
    EXPECT_EQ(alphaOf(surface.at(0, 0)), 0u) << extra.name << ": a shape, not a square";
    EXPECT_EQ(alphaOf(surface.at(extra.side / 2, extra.side / 2)), 255u) << extra.name;
  }
  Surface cursor;
  ASSERT_EQ(cursor.loadTga(readDiskFile(std::filesystem::path(LARKSPIN_SKIN_EXTRA) / "cursor_hand.tga"), false),
            ImageStatus::Loaded);
  EXPECT_EQ(alphaOf(cursor.at(5, 2)), 255u) << "the hot spot is on the fingertip";
  EXPECT_EQ(alphaOf(cursor.at(5, 0)), 0u) << "and the fingertip ends just above it";
}

TEST(SkinFiles, TheGeneratorWritesTheSameBytesEveryTime) {
  // Removes both output folders when the test ends, also when a fatal check leaves it early.
  const testing::TempTree tree;
  const std::filesystem::path& out = tree.root();
  // Each path stands in double quotes, so that a folder with spaces in its name stays one argument
  // for the shell.
  const std::string command = std::string("\"") + LARKSPIN_SKIN_GENERATOR + "\" --fonts \"" + LARKSPIN_SKIN_FONTS +
                              "\" --credits \"" + LARKSPIN_SKIN_CREDITS + "\" --data \"" + (out / "data").string() +
                              "\" --extra \"" + (out / "extra").string() + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const Skin& skin = Skin::get();
  for (const SkinFile& file : kPictures) {
    // Compared inside EXPECT_TRUE, so a mismatch reports the file's name and not a dump of bytes.
    EXPECT_TRUE(readDiskFile(out / "data" / file.name) == skin.bytes(file.name)) << file.name;
  }
  EXPECT_TRUE(readDiskFile(out / "data" / "font_blk.afn") == skin.bytes("font_blk.afn"));
}

// The window is the cover's shape: transparent corners, soft edges, and the
// logo and the closing scene stay inside that shape.
TEST(SkinFiles, ScenesShareTheCoversSoftSilhouette) {
  const Skin& skin = Skin::get();
  const Surface& cover = skin.picture("cover.tga");
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{429, 0}, std::pair{0, 247}, std::pair{429, 247}}) {
    EXPECT_EQ(alphaOf(cover.at(x, y)), 0u) << x << "," << y;
  }
  int soft = 0;
  // Fully clear and fully opaque pixels are both left out, which leaves the partly covered ones
  // along the edges.
  for (uint32_t pixel : cover.pixels()) soft += (alphaOf(pixel) > 0 && alphaOf(pixel) < 255) ? 1 : 0;
  EXPECT_GT(soft, 500) << "anti-aliased edges";
  for (const char* name : {"coverover.tga", "prelogo.tga", "postcover.tga", "postcoverover.tga"}) {
    const Surface& scene = skin.picture(name);
    int outside = 0;
    for (int y = 0; y < 248; ++y) {
      // Checked in one direction only: a scene may be clear where the cover shows, but may not
      // show where the cover is clear.
      for (int x = 0; x < 430; ++x) outside += (alphaOf(scene.at(x, y)) > 0 && alphaOf(cover.at(x, y)) == 0) ? 1 : 0;
    }
    EXPECT_EQ(outside, 0) << name;
  }
}

TEST(SkinFiles, CreditsAreTextOnATransparentGround) {
  const Surface& credits = Skin::get().picture("credits.tga");
  int text = 0;
  int clear = 0;
  for (uint32_t pixel : credits.pixels()) {
    text += alphaOf(pixel) > 0 ? 1 : 0;
    clear += alphaOf(pixel) == 0 ? 1 : 0;
  }
  EXPECT_GT(text, 10000);
  // Each pixel falls into one of the two counts, 254 * 1150 = 292100 together, so more than 146050
  // have to be clear.
  EXPECT_GT(clear, static_cast<int>(credits.pixels().size()) / 2);
  EXPECT_EQ(alphaOf(credits.at(0, 0)), 0u);
}

}  // namespace
}  // namespace larkspin::skintest
