// A disk's skin assembled from a skin folder over the kit's own skin, and
// data maps made from pictures of bands and thresholds.
#include "skin/DataMapBuilder.h"
#include "skin/DiskSkin.h"
#include "skin/PictureFiles.h"
#include "skin/SkinAssembly.h"
#include "gfx/TgaWriter.h"
#include "support/TempTree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace larkspin::kit {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The length is passed along, so a zero byte would not cut the text short.
std::string textOf(const std::vector<std::byte>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Tests put files into folder_, which starts empty, and then call assemble, which lays them over
// shipped_, the kit's own skin.
class SkinAssembly : public ::testing::Test {
 protected:
  SkinAssembly() {
    std::vector<std::string> problems;
    // A constructor cannot use ASSERT, so a failed load is recorded by the EXPECT below and leaves
    // an empty set behind.
    shipped_ = kitSkinFiles(problems).value_or(SkinFileSet{});
    EXPECT_THAT(problems, IsEmpty());
  }

  // A shipped picture, decoded.
  [[nodiscard]] Picture shippedPicture(const std::string& name) const {
    std::string problem;
    return decodeTga(shipped_.at(name + ".tga"), problem).value_or(Picture());
  }

  // Writes `picture` into the skin folder as a PNG file.
  void put(const std::string& file, const Picture& picture) {
    std::string problem;
    // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
    ASSERT_TRUE(writePicture(folder_.root() / file, PictureFormat::Png, picture, problem)) << problem;
  }

  // Stops before assembling when reading the folder or disk.ini has already found a problem. A
  // test that wants the problems of all three steps has to call them itself.
  [[nodiscard]] std::optional<SkinFileSet> assemble(std::vector<std::string>& problems) {
    const SkinFolder folder = readSkinFolder(folder_.root(), problems);
    const DiskSettings settings = readDiskSettings(folder.ini, problems);
    if (!problems.empty()) return std::nullopt;
    return assembleSkin(shipped_, folder, settings, problems);
  }

  SkinFileSet shipped_;
  testing::TempTree folder_;
};

TEST_F(SkinAssembly, AMakersPngTakesItsPlaceInThePlayersLayoutAndTheRestStaysShipped) {
  Picture cover = shippedPicture("cover");
  // Alpha stays and each colour is halved. The mask clears the lowest bit of each colour so the
  // shift cannot push it into its neighbour: 0x00FF01 gives 0x007F00, where the bare shift would
  // give 0x007F80.
  for (uint32_t& pixel : cover.pixels) pixel = (pixel & 0xFF000000u) | ((pixel & 0x00FEFEFEu) >> 1);  // darker
  put("cover.png", cover);
  // An unchanged data map goes through PNG and back. Its values sit under alpha 0, so scaling
  // colours by alpha anywhere on the way would wipe them out.
  put("coverdata.png", shippedPicture("coverdata"));
  std::vector<std::string> problems;
  const std::optional<SkinFileSet> files = assemble(problems);
  ASSERT_TRUE(files) << ::testing::PrintToString(problems);
  EXPECT_EQ(files->at("cover.tga"), encodeTga(430, 248, cover.pixels));
  for (const char* same : {"coverover.tga", "b_play.tga", "font_blk.tga", "font_blk.afn", "credits.tga"}) {
    EXPECT_EQ(files->at(same), shipped_.at(same)) << same;
  }
  EXPECT_EQ(files->at("coverdata.tga"), shipped_.at("coverdata.tga")) << "a data map keeps alpha 0";
  EXPECT_FALSE(files->contains("disk.ini")) << "no title, no web address: nothing for the player to read";
}

TEST_F(SkinAssembly, EveryProblemOfTheFolderIsListedOnceEach) {
  // The size is right and only the rows are reversed, so this shows up last, when the skin is
  // assembled.
  put("cover.png", flippedTopToBottom(shippedPicture("cover")));
  put("b_play.png", Picture(58, 100));
  put("b_stop.png", shippedPicture("b_stop"));
  // Not a picture at all, yet the complaint expected is about the two files claiming one place.
  folder_.file("b_stop.tga", "the same place twice");
  folder_.file("coverr.png", "a misspelt name");
  folder_.file("notes.txt", "passed over");
  folder_.file(".hidden.png", "not even listed");
  folder_.file("disk.ini", "title = A\ncolour = red\nweb = gopher://x\n");
  std::vector<std::string> problems;
  // The three steps are called one by one because assemble would stop before the last. The list
  // expected below follows their order: folder, settings, assembly.
  const SkinFolder folder = readSkinFolder(folder_.root(), problems);
  EXPECT_THAT(folder.passedOver, ElementsAre("notes.txt"));
  (void)readDiskSettings(folder.ini, problems);
  (void)assembleSkin(shipped_, folder, {}, problems);
  // A wrong size is found in the file's header, as the folder is read.
  EXPECT_THAT(problems, ElementsAre("b_play.png is 58 x 100 pixels; its place in the skin needs 58 x 116 pixels",
                                    HasSubstr("b_stop.tga and b_stop.png are both the b_stop picture"),
                                    HasSubstr("coverr.png is named like no picture of the skin (font_blk, cover,"),
                                    "disk.ini line 2: 'colour' is not a setting (title, web, ticker, "
                                    "ticker-outline; then [credits])",
                                    HasSubstr("disk.ini line 3: the web address 'gopher://x' is not one"),
                                    HasSubstr("cover.png is upside down")));
}

TEST_F(SkinAssembly, TheDiskIniGivesTheTitleTheWebAddressTheTickerAndTheCredits) {
  // Below [credits] the lines are text to draw, the empty one included. The ticker colours must
  // come before it, among the settings.
  folder_.file("disk.ini",
               "title = Night Songs\nweb = https://example.org/n\nticker = #ff0000\nticker-outline = #0000ff\n"
               "[credits]\nNIGHT SONGS\n\nThank you\n");
  std::vector<std::string> problems;
  const std::optional<SkinFileSet> files = assemble(problems);
  ASSERT_TRUE(files) << ::testing::PrintToString(problems);
  // Only the title and web address reach the player's disk.ini; the ticker colours and credits end
  // up as pixels in font_blk.tga and credits.tga.
  EXPECT_EQ(textOf(files->at("disk.ini")),
            "# The disk's title and web page, read by the player.\ntitle = Night Songs\nweb = https://example.org/n\n");
  std::string problem;
  const Picture credits = *decodeTga(files->at("credits.tga"), problem);
  EXPECT_EQ(credits.width, 254);
  EXPECT_LT(credits.height, 100) << "three lines, not the shipped 1150 rows";
  const Picture font = *decodeTga(files->at("font_blk.tga"), problem);
  bool red = false, blue = false;
  for (const uint32_t pixel : font.pixels) {
    // Faint pixels are passed over, so each colour must appear exactly, and nearly or fully
    // opaque, at least once.
    if (alphaOf(pixel) < 200) continue;
    red = red || (pixel & 0xFFFFFFu) == 0xFF0000u;
    blue = blue || (pixel & 0xFFFFFFu) == 0x0000FFu;
  }
  EXPECT_TRUE(red && blue) << "letters red, outlines blue";
}

TEST_F(SkinAssembly, CreditsTextAndACreditsPictureAreOneTooMany) {
  folder_.file("disk.ini", "[credits]\nhello\n");
  // As wide as the credits drawn from text and opaque throughout, so the clash with disk.ini is
  // the one problem left to report.
  Picture credits(254, 40);
  credits.pixels.assign(credits.pixels.size(), 0xFF102030u);
  put("credits.png", credits);
  std::vector<std::string> problems;
  EXPECT_FALSE(assemble(problems));
  EXPECT_THAT(problems, ElementsAre(HasSubstr("keep one of the two")));
}

TEST_F(SkinAssembly, AGlyphTableMustKeepItsGlyphsOnTheSheet) {
  std::vector<std::byte> table = shipped_.at("font_blk.afn");
  // Entries start at byte 12 and take 16 bytes per character code, with x first, low byte first.
  // For 'A', code 65, that is byte 1052, and F0 01 reads as 0x01F0, the 496 in the message.
  table[12 + 16 * 'A'] = std::byte{0xF0};  // x of 'A' far right
  table[12 + 16 * 'A' + 1] = std::byte{0x01};
  // Only the table is replaced, so its glyphs are checked against the shipped sheet.
  ASSERT_TRUE(writeFileBytes(folder_.root() / "font_blk.afn", table));
  std::vector<std::string> problems;
  EXPECT_FALSE(assemble(problems));
  EXPECT_THAT(problems, ElementsAre(HasSubstr("font_blk.afn: the glyph of code 65 (x 496, y ")));
}

TEST(DiskSkin, NothingAskedIsTheKitsOwnSkinAndATitleAloneCarriesIt) {
  std::vector<std::string> problems;
  const std::optional<DiskSkin> own = makeDiskSkin({}, problems);
  ASSERT_TRUE(own) << ::testing::PrintToString(problems);
  EXPECT_FALSE(own->ownSkin);
  const std::optional<DiskSkin> titled = makeDiskSkin({std::nullopt, "Night Songs", std::nullopt}, problems);
  ASSERT_TRUE(titled) << ::testing::PrintToString(problems);
  EXPECT_TRUE(titled->ownSkin);
  // Both bad values must be reported by one call. `problems` is shared by all three calls, so the
  // exact list below also proves that the first two added nothing.
  EXPECT_FALSE(makeDiskSkin({std::nullopt, " padded ", "mailto:x"}, problems));
  EXPECT_THAT(problems, ElementsAre(HasSubstr("the title ' padded ' is not one"), HasSubstr("'mailto:x' is not one")));
}

// --- Data maps ------------------------------------------------------------------------

Picture filled(int width, int height, uint32_t pixel) {
  Picture picture(width, height);
  picture.pixels.assign(picture.pixels.size(), pixel);
  return picture;
}

// In the order bands, thresholds, then the four glow masks; the problem texts name the pictures by
// these.
const std::array<std::string, 6> kNames = {"bands.png", "levels.png", "glow0.png",
                                           "glow1.png", "glow2.png",  "glow3.png"};

// One pixel of the bands picture, as alpha, red, green, blue, and the band it must give; 0 is no
// band.
struct BandCase {
  uint32_t bandPixel;
  uint32_t band;  // what the map holds
};

class DataMapBands : public ::testing::TestWithParam<BandCase> {};

TEST_P(DataMapBands, AColourOrADarkerShadeOfItIsItsBandAndDarkOrClearIsNone) {
  // The threshold is the grey level, here 0x78, and no glow masks are given.
  DataMapSources sources{filled(1, 1, GetParam().bandPixel), filled(1, 1, 0xFF787878u), {}};
  std::vector<std::string> problems;
  const std::optional<BuiltDataMap> built = buildDataMap(sources, kNames, problems);
  ASSERT_TRUE(built) << ::testing::PrintToString(problems);
  const uint32_t band = GetParam().band;
  // The band sits from bit 20 up and the threshold in the lowest byte, so band 2 gives 0x00200078.
  // Without a band the whole pixel is 0 and the threshold is dropped.
  EXPECT_EQ(built->map.pixels[0], band == 0 ? 0u : (band << 20) | 0x78u);
}

INSTANTIATE_TEST_SUITE_P(Colours, DataMapBands,
                         ::testing::Values(BandCase{0xFFFF0000, 1}, BandCase{0xFFFF8000, 2}, BandCase{0xFFFFFF00, 3},
                                           BandCase{0xFF00FF00, 4}, BandCase{0xFF00FFFF, 5}, BandCase{0xFF0000FF, 6},
                                           BandCase{0xFF8000FF, 7}, BandCase{0xFFFF00FF, 8},
                                           BandCase{0xFF800000, 1},    // red at half light, an edge
                                           BandCase{0xFFFF6000, 2},    // between red and orange, nearer orange
                                           BandCase{0xFF202020, 0},    // near black
                                           BandCase{0x40FF0000, 0}));  // mostly transparent

TEST(DataMaps, GlowMasksSetTheirBitsAndAnythingUnclearIsRefused) {
  DataMapSources sources{filled(2, 1, 0xFF00FF00u), filled(2, 1, 0xFF000000u), {}};
  sources.glow[0] = filled(2, 1, 0xFFFFFFFFu);
  sources.glow[3] = filled(2, 1, 0xFFFFFFFFu);
  // The masks are read pixel by pixel: the second pixel keeps glow 0 but loses glow 3.
  sources.glow[3]->pixels[1] = 0xFF101010u;  // dark: no glow
  std::vector<std::string> problems;
  const std::optional<BuiltDataMap> built = buildDataMap(sources, kNames, problems);
  ASSERT_TRUE(built);
  // Green is band 4, 0x400000. Mask 0 adds 0x0800 and mask 3 adds 0x4000, so the first pixel holds
  // 0x404800 and the second, dark in mask 3, 0x400800.
  EXPECT_EQ(built->map.pixels, (std::vector<uint32_t>{0x00404800u, 0x00400800u}));
  EXPECT_EQ(built->neverLit, 2u) << "threshold 0 under a band never lights";

  sources.bands.pixels[1] = 0xFF808080u;  // grey is no band's colour
  EXPECT_FALSE(buildDataMap(sources, kNames, problems));
  // The grey pixel is still there, but the list below names it once: a wrong size ends the second
  // call before the colours are looked at.
  sources.thresholds = filled(3, 1, 0xFF000000u);
  EXPECT_FALSE(buildDataMap(sources, kNames, problems));
  EXPECT_THAT(problems, ElementsAre(HasSubstr("bands.png has 1 pixel of no band's colour (the first at x 1, y 0: "
                                              "#808080)"),
                                    "levels.png is 3 x 1 pixels, the bands 2 x 1"));
}

}  // namespace
}  // namespace larkspin::kit
