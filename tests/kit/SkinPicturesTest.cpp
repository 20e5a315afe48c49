// A disk maker's pictures: reading PNG and TGA files as they come from
// image editors, the checks a picture passes before it goes into a skin,
// the ticker's colours and the credits set from text.
#include "skin/CreditsPicture.h"
#include "skin/PictureChecks.h"
#include "skin/PictureFiles.h"
#include "skin/SkinAssembly.h"
#include "skin/TickerColours.h"
#include "gfx/TgaWriter.h"
#include "platform/EmbeddedArchive.h"
#include "support/TempTree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>

namespace larkspin::kit {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// --- Files ---------------------------------------------------------------------------

// A TGA header for `width` x `height`, then `body` as it stands.
std::vector<std::byte> tga(uint8_t type, uint8_t bits, uint8_t descriptor, int width, int height,
                           const std::vector<uint8_t>& body, uint8_t idLength = 0) {
  // Starting from zeroes leaves the header fields not set below, such as those of the colour map
  // and the image origin, at nought.
  std::vector<uint8_t> bytes(18, 0);
  bytes[0] = idLength;
  bytes[2] = type;
  // Sizes are stored low byte first: a width of 9000, which is 0x2328, goes in as 0x28 and then
  // 0x23.
  bytes[12] = static_cast<uint8_t>(width), bytes[13] = static_cast<uint8_t>(width >> 8);
  bytes[14] = static_cast<uint8_t>(height), bytes[15] = static_cast<uint8_t>(height >> 8);
  bytes[16] = bits;
  bytes[17] = descriptor;
  // The ID field stands between the header and the pixels. A reader that did not step over it
  // would take the filler for colour: with three such bytes the first pixel would come out as
  // 0x01555555 instead of P.
  bytes.insert(bytes.end(), idLength, 0x55);
  bytes.insert(bytes.end(), body.begin(), body.end());
  std::vector<std::byte> out(bytes.size());
  std::transform(bytes.begin(), bytes.end(), out.begin(), [](uint8_t b) { return std::byte{b}; });
  return out;
}

// Pixels P, Q, R, S as stored one after the other (B, G, R, A each).
const std::vector<uint8_t> kFourPixels = {1, 0, 0, 0xFF, 2, 0, 0, 0xFF, 3, 0, 0, 0x80, 4, 0, 0, 0x00};
// The same four pixels as a decoded Picture holds them, alpha in the top byte and blue in the
// lowest: the stored bytes 3, 0, 0, 0x80 become 0x80000003. The blue values differ, so two pixels
// that changed places show up.
constexpr uint32_t P = 0xFF000001, Q = 0xFF000002, R = 0x80000003, S = 0x00000004;

struct TgaCase {
  const char* name;
  std::vector<std::byte> file;
  std::vector<uint32_t> topDown;  // the pixels, top row first
  // Cleared by the 24-bit case alone; the others store four bytes for each pixel.
  bool hasAlpha = true;
};

class TgaOrigins : public ::testing::TestWithParam<TgaCase> {};

// The file's rows are P Q / R S in file order; where they land depends on
// the origin its descriptor names.
TEST_P(TgaOrigins, EveryOriginIsReadRightWayUp) {
  std::string problem;
  const std::optional<Picture> picture = decodeTga(GetParam().file, problem);
  // The rest reads through the optional, so a refused file has to end the test here, with the
  // decoder's reason printed.
  ASSERT_TRUE(picture) << problem;
  EXPECT_EQ(picture->width, 2);
  EXPECT_EQ(picture->pixels, GetParam().topDown);
  EXPECT_EQ(picture->hasAlpha, GetParam().hasAlpha);
}

// Descriptor bit 0x20 puts the first stored row at the top, and bit 0x10 puts the first stored
// pixel at the right. With 0x18 P therefore lands at the bottom right with Q to its left, and the
// rows read S R / Q P from the top. In the run-length case 0x82 is a run of 0x02 + 1 = 3 pixels,
// which crosses from the first row into the second, and 0x00 announces one literal pixel.
INSTANTIATE_TEST_SUITE_P(
    Files, TgaOrigins,
    ::testing::Values(
        TgaCase{"BottomLeft", tga(2, 32, 0x08, 2, 2, kFourPixels), {R, S, P, Q}},
        TgaCase{"TopLeftAsImageEditorsWrite", tga(2, 32, 0x28, 2, 2, kFourPixels), {P, Q, R, S}},
        TgaCase{"BottomRight", tga(2, 32, 0x18, 2, 2, kFourPixels), {S, R, Q, P}},
        TgaCase{"WithAnIdField", tga(2, 32, 0x28, 2, 2, kFourPixels, 3), {P, Q, R, S}},
        TgaCase{
            "TwentyFourBitsHaveNoAlpha", tga(2, 24, 0x20, 2, 1, {1, 2, 3, 4, 5, 6}), {0xFF030201, 0xFF060504}, false},
        // Run-length: a run of three P, then one literal Q.
        TgaCase{"RunLength", tga(10, 32, 0x20, 2, 2, {0x82, 1, 0, 0, 0xFF, 0x00, 2, 0, 0, 0xFF}), {P, P, P, Q}}),
    [](const ::testing::TestParamInfo<TgaCase>& param) { return std::string(param.param.name); });

TEST(TgaFiles, WhatIsNotReadIsRefusedWithAReason) {
  struct Refusal {
    std::vector<std::byte> file;
    const char* says;
  };
  // A 2 x 2 picture of 32 bits needs 16 bytes, and the first case has three. In the second, 0x81
  // starts a run whose pixel needs four bytes and gets three. The 9000-wide case has no pixel data
  // at all, yet the size is what must be named, so the size has to be judged before the data is
  // missed. The last case is one byte short of the 18-byte header.
  const std::vector<Refusal> refusals = {
      {tga(2, 32, 0x08, 2, 2, {1, 2, 3}), "ends before its last pixel"},
      {tga(10, 32, 0x08, 2, 2, {0x81, 1, 2, 3}), "ends before its last pixel"},
      {tga(1, 8, 0x08, 2, 2, kFourPixels), "not true colour"},
      {tga(2, 16, 0x08, 2, 2, kFourPixels), "16 bits per pixel"},
      {tga(2, 32, 0x08, 0, 2, {}), "0 x 2 pixels"},
      {tga(2, 32, 0x08, 9000, 2, {}), "9000 x 2 pixels"},
      {std::vector<std::byte>(17), "too short"},
  };
  for (const Refusal& refusal : refusals) {
    // Fresh for every case, so that a reason left by an earlier refusal cannot satisfy the check.
    std::string problem;
    EXPECT_FALSE(decodeTga(refusal.file, problem));
    EXPECT_THAT(problem, HasSubstr(refusal.says));
  }
}

// Writes a PNG through libpng's simple API: `format` one of PNG_FORMAT_*.
void writeTestPng(const std::filesystem::path& path, int width, int height, uint32_t format,
                  const std::vector<uint8_t>& pixels, const std::vector<uint8_t>& colourMap = {}) {
  // libpng wants the structure zeroed and its version set before the write call looks at it.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = format;
  // A colour map entry is taken as four bytes, which fits the RGBA map used below: eight bytes
  // make two entries. Without a map the count is 0.
  image.colormap_entries = static_cast<png_uint_32>(colourMap.size() / 4);
  // A row stride of 0 lets libpng work it out from the width and format. A failed ASSERT leaves
  // this helper but not the test that called it, which then goes on to read a file that was not
  // written.
  ASSERT_NE(png_image_write_to_file(&image, path.string().c_str(), 0, pixels.data(), 0,
                                    colourMap.empty() ? nullptr : colourMap.data()),
            0)
      << image.message;
}

TEST(PngFiles, EveryKindOfPngArrivesAsStraightPixelsKnowingWhetherItHadAlpha) {
  testing::TempTree folder;
  writeTestPng(folder.root() / "rgba.png", 2, 1, PNG_FORMAT_RGBA, {10, 20, 30, 40, 50, 60, 70, 255});
  writeTestPng(folder.root() / "rgb.png", 2, 1, PNG_FORMAT_RGB, {10, 20, 30, 50, 60, 70});
  writeTestPng(folder.root() / "grey.png", 2, 1, PNG_FORMAT_GRAY, {0, 200});
  // The indices are 1 and then 0, so the map's second entry comes first in the picture. That entry
  // is fully transparent and still has a colour, 50, 60, 70, which must survive as 0x00323C46.
  writeTestPng(folder.root() / "palette.png", 2, 1, PNG_FORMAT_RGBA_COLORMAP, {1, 0}, {10, 20, 30, 255, 50, 60, 70, 0});
  struct Expected {
    const char* file;
    std::vector<uint32_t> pixels;
    bool hasAlpha;
  };
  // The values follow from the bytes written above: 10, 20, 30 with alpha 40 is 0x280A141E, the
  // colour not multiplied by its alpha. A grey of 200 is 0xC8 in all three channels, and pictures
  // without alpha are filled up with 0xFF.
  for (const Expected& expected : std::vector<Expected>{
           {"rgba.png", {0x280A141E, 0xFF323C46}, true},
           {"rgb.png", {0xFF0A141E, 0xFF323C46}, false},
           {"grey.png", {0xFF000000, 0xFFC8C8C8}, false},
           {"palette.png", {0x00323C46, 0xFF0A141E}, true},
       }) {
    std::string problem;
    const std::optional<Picture> picture = readPicture(folder.root() / expected.file, problem);
    ASSERT_TRUE(picture) << expected.file << ": " << problem;
    EXPECT_EQ(picture->pixels, expected.pixels) << expected.file;
    EXPECT_EQ(picture->hasAlpha, expected.hasAlpha) << expected.file;
  }
}

TEST(PngFiles, ADamagedOrForeignFileIsRefused) {
  testing::TempTree folder;
  writeTestPng(folder.root() / "whole.png", 4, 4, PNG_FORMAT_RGBA, std::vector<uint8_t>(64, 7));
  const std::vector<std::byte> whole = readFileBytes(folder.root() / "whole.png").value_or(std::vector<std::byte>{});
  // The closing IEND chunk takes 12 bytes, so cutting 20 also damages the chunk before it and does
  // not merely lose the end mark.
  ASSERT_TRUE(writeFileBytes(folder.root() / "cut.png", std::span(whole).first(whole.size() - 20)));
  // The name says PNG but the contents do not, so the ending alone must not get a file accepted.
  folder.file("text.png", "not a picture at all");
  folder.file("picture.gif", "GIF89a");
  // The last name was not written to the folder: a file that cannot be opened has to give a reason
  // as well.
  for (const char* file : {"cut.png", "text.png", "picture.gif", "missing.png"}) {
    std::string problem;
    EXPECT_FALSE(readPicture(folder.root() / file, problem)) << file;
    EXPECT_FALSE(problem.empty()) << file;
  }
}

TEST(PictureFiles, WrittenPicturesReadBackUnchanged) {
  testing::TempTree folder;
  Picture picture(3, 2);
  // Colours under low or zero alpha are the ones at risk. Multiplying 0x01020304 by its alpha of 1
  // in 255 would round the colour away, and 0x00123456 would turn into plain zero.
  picture.pixels = {0x00123456, 0xFF000000, 0x80FFFFFF, 0x01020304, 0xFFABCDEF, 0x7F7F7F7F};
  for (const auto& [name, format] :
       {std::pair{"map.tga", PictureFormat::Tga}, std::pair{"map.png", PictureFormat::Png}}) {
    std::string problem;
    ASSERT_TRUE(writePicture(folder.root() / name, format, picture, problem)) << problem;
    const std::optional<Picture> back = readPicture(folder.root() / name, problem);
    ASSERT_TRUE(back) << problem;
    EXPECT_EQ(back->pixels, picture.pixels) << name;
  }
  const std::optional<std::vector<std::byte>> tgaBytes = readFileBytes(folder.root() / "map.tga");
  // The file must match encodeTga's output byte for byte, not just decode to the same pixels. A
  // file that could not be read compares unequal, as the optional is then empty.
  EXPECT_EQ(tgaBytes, encodeTga(3, 2, picture.pixels));
}

// --- Checks --------------------------------------------------------------------------

// A picture with an asymmetric, textured shape: opaque where `inside`.
Picture shape(int width, int height, const std::function<bool(int, int)>& inside) {
  Picture picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The value stays within 20 to 219, as the remainder is at most 199. At (0, 0) it is 20,
      // which gives 20, 10 and 235; at (30, 0) 210 wraps to 10 and gives 30. It changes with y, so
      // a flip alters the colours as well as the outline.
      const uint32_t light = static_cast<uint32_t>((x * 7 + y * 3) % 200 + 20);
      picture.at(x, y) = inside(x, y) ? pixelOf(light, light / 2, 255 - light, 255) : 0u;
    }
  }
  return picture;
}

// The name has to be one that findSlot knows, since the result is dereferenced at once.
const SkinSlot& slot(std::string_view name) { return *findSlot(name); }

TEST(PictureChecks, APictureOfTheWrongSizeIsRefusedWithTheSizeItNeeds) {
  // One pixel too wide and of the right height. The picture is also blank, but ElementsAre allows
  // a single message, so the wrong size has to be reported alone.
  const Picture picture(431, 248);
  EXPECT_THAT(checkPicture(slot("cover"), "cover.png", picture, {}),
              ::testing::ElementsAre("cover.png is 431 x 248 pixels; its place in the skin needs 430 x 248 pixels"));
  EXPECT_THAT(checkPicture(slot("credits"), "credits.png", Picture(200, 40), {}),
              ::testing::ElementsAre(HasSubstr("needs 254 pixels wide (any height)")));
}

TEST(PictureChecks, AlphaMustBeThereWhereThePlayerShowsIt) {
  // Opaque all over, so that the missing channel is the one thing to complain of. The flag is
  // cleared by hand below while the pixels keep their alpha of 255.
  Picture noAlpha = shape(34, 68, [](int, int) { return true; });
  noAlpha.hasAlpha = false;
  EXPECT_THAT(checkPicture(slot("b_stop"), "b_stop.png", noAlpha, {}),
              ::testing::ElementsAre(HasSubstr("has no alpha channel; the button is clicked only where")));
  // A new Picture starts with every pixel at alpha 0.
  const Picture clear(34, 68);
  EXPECT_THAT(checkPicture(slot("b_stop"), "b_stop.png", clear, {}),
              ::testing::ElementsAre("b_stop.png is transparent everywhere: nothing of it would show"));
  // A data map's alpha is not used: an RGB file is fine.
  Picture map(430, 248);
  // This map is also transparent everywhere, which would get a button refused, and still no
  // message is expected.
  map.hasAlpha = false;
  EXPECT_THAT(checkPicture(slot("coverdata"), "coverdata.png", map, {}), IsEmpty());
}

TEST(PictureChecks, ADataMapsBandsRunFromNoneToEight) {
  Picture map(430, 248);
  // The band is the upper half of the red byte: 0x80 gives 8, 0xA0 gives 10 and 0xF0 gives 15.
  // Eight itself is still allowed, so two pixels are counted, and the message describes the
  // earlier one.
  map.at(5, 2) = 0x00800010;  // band 8: fine
  map.at(7, 3) = 0x00A00010;  // band 10
  map.at(9, 9) = 0x00F00000;  // band 15
  EXPECT_THAT(checkPicture(slot("coverdata"), "coverdata.png", map, {}),
              ::testing::ElementsAre(
                  HasSubstr("has 2 pixels with a band above 8 (the first at x 7, y 3: red 0xA0 is band 10)")));
}

TEST(PictureChecks, APictureMadeFromAShippedOneIsCaughtUpsideDown) {
  // The slanted edge and the gaps in every ninth row do not fall on themselves when turned over,
  // so the two ways up can be told apart.
  const Picture shipped = shape(34, 68, [](int x, int y) { return x + y < 60 && y % 9 != 0; });
  const Picture turned = flippedTopToBottom(shipped);
  EXPECT_THAT(checkPicture(slot("b_stop"), "b_stop.png", shipped, {&shipped}), IsEmpty());
  // The likeness as stored is left open in the pattern, while turning the picture back must give
  // exactly 100%.
  EXPECT_THAT(checkPicture(slot("b_stop"), "b_stop.png", turned, {&shipped}),
              ::testing::ElementsAre(::testing::MatchesRegex(
                  "b_stop.png is upside down: likeness to the shipped b_stop picture: [0-9]+% as stored, 100% when "
                  "turned top to bottom. Flip it vertically and save it again")));
}

// Pictures of the maker's own, like no shipped one: the cover against the
// buttons' places, the other window pictures against the cover's shape.
TEST(PictureChecks, AShapeOfTheMakersOwnIsHeldAgainstThePlayersGeometry) {
  // A checkerboard of 20-pixel squares stands in as the shipped picture. It resembles neither the
  // cover nor the logo, so the decision has to come from the masks passed after it.
  const Picture unrelated = shape(430, 248, [](int x, int y) { return (x / 20 + y / 20) % 2 == 0; });
  // The places fill rows 180 to 239, inside the cover's rows 150 to 247. Flipped, the cover fills
  // rows 0 to 97 and touches none of them, hence 0% against 100%.
  const Mask buttonPlaces = opaqueMask(shape(430, 248, [](int x, int y) { return y >= 180 && y < 240 && x < 200; }));
  const Picture lowCover = shape(430, 248, [](int, int y) { return y >= 150; });
  const Mask coverShape = opaqueMask(lowCover);
  EXPECT_THAT(checkPicture(slot("cover"), "cover.png", lowCover, {&unrelated, &buttonPlaces, nullptr}), IsEmpty());
  EXPECT_THAT(
      checkPicture(slot("cover"), "cover.png", flippedTopToBottom(lowCover), {&unrelated, &buttonPlaces, nullptr}),
      ::testing::ElementsAre(HasSubstr("is upside down: share of the skin buttons' places (fixed by the "
                                       "player) on it: 0% as stored, 100% when turned top to bottom")));
  // The logo begins at row 170, inside the cover's shape. Turned over it ends at row 77, well
  // above the cover's first row, 150.
  const Picture logo = shape(430, 248, [](int x, int y) { return x < 300 && y >= 170; });
  EXPECT_THAT(checkPicture(slot("prelogo"), "prelogo.png", logo, {&unrelated, nullptr, &coverShape}), IsEmpty());
  EXPECT_THAT(
      checkPicture(slot("prelogo"), "prelogo.png", flippedTopToBottom(logo), {&unrelated, nullptr, &coverShape}),
      ::testing::ElementsAre(HasSubstr("is upside down: share of it inside the cover's shape: 0% as stored, "
                                       "100% when turned top to bottom")));
}

TEST(PictureChecks, AShapeSymmetricFromTopToBottomIsGivenTheBenefitOfTheDoubt) {
  // The disc is centred on row 5 of 11, so row y lands on row 10 - y and the outline is the same
  // either way up. The shape it is compared with is alike in every row and cannot settle the
  // question either.
  const Picture knob = shape(16, 11, [](int x, int y) { return (x - 8) * (x - 8) + (y - 5) * (y - 5) < 25; });
  const Picture other = shape(16, 11, [](int x, int) { return x > 3; });
  EXPECT_THAT(checkPicture(slot("slider"), "slider.png", flippedTopToBottom(knob), {&other}), IsEmpty());
}

// --- Ticker colours and credits ------------------------------------------------------

TEST(TickerColours, ColoursAreReadAsHashAndSixHexDigits) {
  EXPECT_EQ(parseColour("#a0FFd8"), 0xA0FFD8u);
  // The hash may be left out.
  EXPECT_EQ(parseColour("102030"), 0x102030u);
  for (const char* bad : {"#12345", "#1234567", "#12345g", "", "#", "red"}) EXPECT_FALSE(parseColour(bad)) << bad;
}

TEST(TickerColours, TheSheetsDarkestBecomesTheOutlineAndItsLightestTheLetters) {
  // Black, a middle grey and white at full alpha, then white again at a quarter alpha, to show
  // that the alpha takes no part in choosing the new colour.
  Picture sheet(4, 1);
  sheet.pixels = {0xFF000000, 0xFF808080, 0xFFFFFFFF, 0x40FFFFFF};
  // The letters' colour comes first, then the outline's.
  const Picture repainted = repaintedSheet(sheet, {0xFF0000, 0x0000FF});
  EXPECT_EQ(repainted.pixels[0], 0xFF0000FFu);  // outline: blue
  EXPECT_EQ(repainted.pixels[2], 0xFFFF0000u);  // letters: red
  EXPECT_EQ(repainted.pixels[1] & 0xFF000000u, 0xFF000000u);
  // Grey 0x80 lies 128/255 of the way from outline to letters, so its red is about 128; the
  // tolerance leaves room for rounding.
  EXPECT_NEAR(static_cast<double>(redOf(repainted.pixels[1])), 128.0, 2.0);
  EXPECT_EQ(repainted.pixels[3], 0x40FF0000u);  // alpha kept
  // A colour not given stays the sheet's own.
  EXPECT_EQ(repaintedSheet(sheet, {0x00FF00, std::nullopt}).pixels[0], 0xFF000000u);
}

class Credits : public ::testing::Test {
 protected:
  // The font comes from the skin embedded in the player. The checks here are EXPECTs because a
  // fatal ASSERT needs a function returning void, which a constructor is not.
  Credits() {
    std::string problem;
    const std::optional<SkinFileSet> skin = skinFilesOf(embeddedArchive(), problem);
    EXPECT_TRUE(skin) << problem;
    glyphs_ = skin->at("font_blk.afn");
    sheet_ = *decodeTga(skin->at("font_blk.tga"), problem);
  }

  [[nodiscard]] Picture render(const std::vector<std::string>& lines) const {
    std::string problem;
    std::optional<Picture> picture = renderCredits(lines, sheet_, glyphs_, problem);
    EXPECT_TRUE(picture) << problem;
    // A failed rendering is already reported by now; the empty picture lets the calling test run
    // on without touching an empty optional.
    return picture.value_or(Picture());
  }

  // The rows that hold any visible pixel.
  [[nodiscard]] static std::vector<int> inkedRows(const Picture& picture) {
    std::vector<int> rows;
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        if (alphaOf(picture.at(x, y)) != 0) {
          rows.push_back(y);
          // One visible pixel is enough, so a row is listed once, and the list runs from top to
          // bottom.
          break;
        }
      }
    }
    return rows;
  }

  std::vector<std::byte> glyphs_;
  Picture sheet_;
};

TEST_F(Credits, ThePictureIsAsTallAsItsTextAndAsWideAsThePanel) {
  const Picture one = render({"Thank you"});
  const Picture three = render({"Thank you", "for", "listening"});
  const Picture gap = render({"Thank you", "", "listening"});
  EXPECT_EQ(one.width, 254);
  // A line of text adds 22 rows, so two more add 44. An empty line adds half as much: the gap
  // picture is 22 + 11 = 33 rows taller than the single line.
  EXPECT_EQ(three.height - one.height, 2 * 22);
  EXPECT_EQ(gap.height - one.height, 22 + 11);
  EXPECT_FALSE(inkedRows(one).empty());
  const auto rows = inkedRows(three);
  ASSERT_FALSE(rows.empty());
  EXPECT_LE(rows.back(), three.height - 1);
}

TEST_F(Credits, LinesAreCentredAndWrappedAndAWordTooLongIsBroken) {
  const Picture word = render({"Ticker"});
  // The bounds start at the opposite sides, so the first visible pixel moves them both inwards.
  int left = word.width, right = 0;
  for (int y = 0; y < word.height; ++y) {
    for (int x = 0; x < word.width; ++x) {
      if (alphaOf(word.at(x, y)) == 0) continue;
      left = std::min(left, x), right = std::max(right, x);
    }
  }
  // Compares the empty columns left of the word with those right of it; two pixels of difference
  // are allowed.
  EXPECT_NEAR(left, word.width - 1 - right, 2) << "centred";
  // The run of m has no space to wrap at, so it must be split inside the word. Three further line
  // steps of 22 mean at least four lines in all.
  const Picture paragraph = render({std::string(40, 'm') + " and some more words to wrap"});
  EXPECT_GE(paragraph.height, render({"m"}).height + 3 * 22) << "the long word broken, the rest wrapped";
}

TEST_F(Credits, ACharacterTheFontLacksShowsAndAnUnreadableTableIsRefused) {
  EXPECT_FALSE(inkedRows(render({"\xE2\x98\x83"})).empty()) << "a snowman becomes '?'";
  std::string problem;
  const std::vector<std::string> text = {"x"};
  // The table is cut to its first 100 bytes while the sheet stays whole, so the refusal must name
  // the table.
  EXPECT_FALSE(renderCredits(text, sheet_, std::span(glyphs_).first(100), problem));
  EXPECT_THAT(problem, HasSubstr("font_blk.afn"));
}

}  // namespace
}  // namespace larkspin::kit
