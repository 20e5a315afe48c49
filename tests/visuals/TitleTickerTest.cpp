#include "gfx/GfxFixtures.h"
#include "visuals/TitleTicker.h"
#include "visuals/WaveOffset.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace larkspin {
namespace {

using test::bgra;

constexpr int32_t kFrameWidth = 430;
constexpr int32_t kFrameHeight = 248;
constexpr int32_t kLineY = 144;

// The marker each glyph leaves: one opaque pixel at the glyph's top-left
// corner (the rest of the glyph is transparent), green telling the code.
constexpr uint32_t marker(uint32_t code) { return bgra(255, code, 0, 255); }

// A font whose glyph c is sheet row c, `width` wide and one row high, with
// only its first pixel opaque: each drawn glyph marks exactly (x, y).
// Widths: space 10 (advances 3), 'A'..'Z' and 'a'..'z' 15 (8), code 233
// 20 (13); others as the test sets them.
class TickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    widths.fill(15);
    widths[' '] = 10;
    widths[233] = 20;
    loadFont();
    ASSERT_TRUE(sheet.makeBackBuffer(64, 256));
    for (uint32_t code = 0; code < 256; ++code) sheet.pixels()[code * 64] = marker(code);
    font.setSheet(&sheet);
    ASSERT_TRUE(frame.makeBackBuffer(kFrameWidth, kFrameHeight));
  }

  void loadFont() {
    std::array<test::GlyphRecord, 256> records{};
    for (int32_t code = 0; code < 256; ++code) records[static_cast<size_t>(code)] = {0, code, widths[static_cast<size_t>(code)], 1};
    ASSERT_TRUE(font.loadGlyphTable(test::glyphTable(records)));
  }

  // Runs `count` frames on a cleared back buffer each time.
  void run(int count, bool playlistEmpty = false) {
    for (int i = 0; i < count; ++i) {
      std::fill(frame.pixels().begin(), frame.pixels().end(), 0u);
      ticker.updateTicker(font, playlistEmpty, frame.pixels(), frame.width(), frame.height());
    }
  }

  // The x of every glyph drawn on the line's row in the last frame.
  [[nodiscard]] std::vector<int32_t> drawnXs(int32_t y = kLineY) const {
    std::vector<int32_t> xs;
    for (int32_t x = 0; x < kFrameWidth; ++x) {
      if (frame.at(x, y) != 0) xs.push_back(x);
    }
    return xs;
  }

  // The pixel a glyph of `code` leaves at glyph alpha `alpha`.
  [[nodiscard]] static uint32_t drawn(uint32_t code, int32_t alpha) { return test::referenceBlend(marker(code), 0, alpha); }

  std::array<int32_t, 256> widths{};
  BitmapFont font;
  Surface sheet;
  Surface frame;
  TitleTicker ticker;
};

// Frames until a title set now is shown: 8 to fade out, 8 to fade in.
constexpr int kTitleChangeFrames = 16;

TEST_F(TickerTest, LineIsFilledWithSpacesTo150Pixels) {
  struct Case {
    bool playlistEmpty;
    std::string title;
    std::string expected;
  };
  const std::string separator(10, ' ');
  const Case cases[] = {
      {false, "", separator + std::string(40, ' ')},       // 30 + 40 x 3 = 150
      {false, "A", "A" + separator + std::string(38, ' ')},  // 38 + 38 x 3 = 152
      {true, "", "Tracks Not Found              "},            // 14 x 8 + 16 x 3 = 160, no fill
      {true, "Ignored", "Tracks Not Found              "},
      {false, "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST" + separator},  // 160
  };
  for (const Case& c : cases) {
    TitleTicker fresh;
    if (!c.title.empty()) fresh.setTitle(c.title);
    for (int i = 0; i < kTitleChangeFrames; ++i) fresh.updateTicker(font, c.playlistEmpty, frame.pixels(), kFrameWidth, kFrameHeight);
    EXPECT_EQ(fresh.tickerText(), c.expected) << c.title;
  }
}

TEST_F(TickerTest, FillStopsAtTheBufferForFontsThatCannotReach150) {
  widths[' '] = 7;  // a space that advances 0 would fill for ever
  loadFont();
  run(3);
  EXPECT_EQ(ticker.tickerText().size(), TitleTicker::kLineBytes);

  widths.fill(7);  // every advance 0: W = 0, nothing to scroll through
  loadFont();
  run(3);
  EXPECT_EQ(ticker.scrollPos(), 0);

  widths.fill(2);  // every advance -5: W < 0
  loadFont();
  ticker.setTitle(std::string(300, 'x'));
  run(9 + 200);  // past the change and its hold
  EXPECT_EQ(ticker.scrollPos(), 0);
  EXPECT_EQ(ticker.tickerText().size(), TitleTicker::kLineBytes);
}

TEST_F(TickerTest, NewTitleStandsAt60ForTheHoldThenScrolls) {
  ticker.setTickerHoldFrames(200);  // as the window's creation does
  ticker.setTitle("AB");
  run(kTitleChangeFrames + 30);  // shown, and past the style ramp
  ASSERT_EQ(ticker.titleState(), TitleState::Shown);
  EXPECT_EQ(ticker.scrollPos(), -20);
  EXPECT_EQ(ticker.lineAlpha(), 256);
  // 'A' at 60 with the full line alpha (past the fade zone), 'B' 8 further.
  const auto xs = drawnXs();
  ASSERT_GE(xs.size(), 2u);
  EXPECT_EQ(xs[0], 60);
  EXPECT_EQ(xs[1], 68);
  EXPECT_EQ(frame.at(60, kLineY), drawn('A', 256));
  EXPECT_EQ(frame.at(68, kLineY), drawn('B', 256));

  // The hold set by the change at its 9th frame runs out 199 frames later.
  run(9 + 199 - (kTitleChangeFrames + 30) - 1);
  EXPECT_EQ(ticker.scrollPos(), -20);
  run(1);
  EXPECT_EQ(ticker.tickerHoldFrames(), 0);
  EXPECT_EQ(ticker.scrollPos(), -19);
  EXPECT_EQ(drawnXs().front(), 59);
  run(1);
  EXPECT_EQ(ticker.scrollPos(), -18);
  EXPECT_EQ(drawnXs().front(), 59);
  run(1);
  EXPECT_EQ(drawnXs().front(), 58);
}

TEST_F(TickerTest, WrapContinuesTheMotion) {
  // The empty line measures W = 150; scrollPos counts 0 .. 299.
  run(299);
  ASSERT_EQ(ticker.scrollPos(), 299);
  const auto before = drawnXs();  // first copy at 51 - W = -99, second at 51
  EXPECT_EQ(before.front(), 42);
  EXPECT_NE(std::find(before.begin(), before.end(), 51), before.end());
  run(1);
  ASSERT_EQ(ticker.scrollPos(), 0);
  const auto after = drawnXs();
  // Every glyph from the second copy on moved one pixel left; the first
  // copy now starts at 50, one pixel left of where the second stood.
  std::vector<int32_t> shifted;
  for (int32_t x : before) {
    if (x - 1 >= 50) shifted.push_back(x - 1);
  }
  EXPECT_EQ(after, shifted);
  EXPECT_EQ(after.front(), 50);
}

TEST_F(TickerTest, GlyphsFadeAtTheEdgesAndStopAt40And190) {
  run(318);  // scrollPos 18: the line starts at x = 41; full line alpha
  ASSERT_EQ(ticker.lineAlpha(), 256);
  struct Expect {
    int32_t x;
    int32_t alpha;
  };
  for (const Expect& e : {Expect{41, 16}, Expect{44, 64}, Expect{53, 208}, Expect{56, 256}, Expect{173, 256},
                          Expect{176, 224}, Expect{188, 32}}) {
    EXPECT_EQ(frame.at(e.x, kLineY), drawn(' ', e.alpha)) << e.x;
  }
  run(2);  // scrollPos 20: glyphs at 40 and 190, neither drawn
  const auto xs = drawnXs();
  EXPECT_EQ(xs.front(), 43);
  EXPECT_EQ(xs.back(), 187);
  EXPECT_EQ(frame.at(43, kLineY), drawn(' ', 48));
}

TEST_F(TickerTest, StyleRampAndCycle) {
  struct Expect {
    int frameNumber;
    int32_t styleFrame, waveStyle, lineAlpha;
  };
  const Expect expectations[] = {
      {1, 1, 0, 8},      {29, 29, 0, 247}, {30, 30, 0, 256},  {570, 570, 0, 256}, {571, 571, 0, 247},
      {600, 600, 0, 0},  {601, 0, 1, 0},   {602, 1, 1, 8},    {1201, 600, 1, 0},  {1202, 0, 2, 0},
      {4808, 0, 0, 0},   // shape 0 again after 600 + 7 x 601 frames
  };
  int done = 0;
  for (const Expect& e : expectations) {
    run(e.frameNumber - done);
    done = e.frameNumber;
    EXPECT_EQ(ticker.waveClock(), e.frameNumber);
    EXPECT_EQ(ticker.styleFrame(), e.styleFrame) << e.frameNumber;
    EXPECT_EQ(ticker.waveStyle(), e.waveStyle) << e.frameNumber;
    EXPECT_EQ(ticker.lineAlpha(), e.lineAlpha) << e.frameNumber;
    if (e.lineAlpha == 0) {
      EXPECT_TRUE(drawnXs().empty());
    }
  }
}

TEST_F(TickerTest, LineAlphaScalesWithTheTitleFade) {
  run(40);
  ticker.setTitle("A");
  run(1);
  EXPECT_EQ(ticker.lineAlpha(), 256);  // this frame's alpha is taken before the fade step
  EXPECT_EQ(ticker.titleAlpha(), 224);
  run(1);
  EXPECT_EQ(ticker.lineAlpha(), 224);
}

TEST_F(TickerTest, NewTitleDuringFadeInFadesOutFromWhereItIs) {
  ticker.setTitle("A");
  run(8);
  EXPECT_EQ(ticker.titleState(), TitleState::FadingIn);
  EXPECT_EQ(ticker.titleAlpha(), 0);
  run(3);
  EXPECT_EQ(ticker.currentTitle(), "A");
  EXPECT_EQ(ticker.titleAlpha(), 96);
  ticker.setTitle("B");
  EXPECT_EQ(ticker.titleState(), TitleState::FadingOut);
  EXPECT_EQ(ticker.currentTitle(), "A");
  std::vector<int32_t> alphas;
  for (int i = 0; i < 5; ++i) {
    run(1);
    alphas.push_back(ticker.titleAlpha());
  }
  EXPECT_EQ(alphas, (std::vector<int32_t>{64, 32, 0, 32, 64}));
  EXPECT_EQ(ticker.currentTitle(), "B");
  EXPECT_EQ(ticker.pendingTitle(), "B");
  EXPECT_EQ(ticker.tickerHoldFrames(), 198);
}

TEST_F(TickerTest, HighCodesUseTheirOwnGlyph) {
  ticker.setTitle("\xC3\xA9Z");  // UTF-8 é, then Z
  run(kTitleChangeFrames + 30);
  ASSERT_EQ(ticker.currentTitle(), "\xE9Z");
  // é (code 233, width 20) at 60, Z 13 further; 13 + 8 + 30 = 51, 33 spaces fill.
  EXPECT_EQ(frame.at(60, kLineY), drawn(233, 256));
  EXPECT_EQ(frame.at(73, kLineY), drawn('Z', 256));
  EXPECT_EQ(ticker.tickerText().size(), 2u + 10u + 33u);
}

TEST_F(TickerTest, TitlesAreConvertedAndCutTo255Bytes) {
  struct Case {
    std::string title;
    std::string expected;
  };
  const Case cases[] = {
      {"Caf\xC3\xA9", "Caf\xE9"},
      {"\xE2\x82\xAC 5", "\x80 5"},
      {"\xE4\xB8\xAD\xE6\x96\x87", "??"},
      {std::string(300, 'a'), std::string(255, 'a')},
      {[] {
         std::string s;
         for (int i = 0; i < 300; ++i) s += "\xC3\xA9";
         return s;
       }(),
       std::string(255, '\xE9')},
  };
  for (const Case& c : cases) {
    ticker.setTitle(c.title);
    EXPECT_EQ(ticker.pendingTitle(), c.expected);
  }
}

TEST_F(TickerTest, GlyphsRideTheWave) {
  run(1240);  // style 2 (the whole line bobs), full alpha
  ASSERT_EQ(ticker.waveStyle(), 2);
  const int32_t y = kLineY + static_cast<int32_t>(waveOffset(2, 60, 1240));
  EXPECT_EQ(y, kLineY - 4);
  EXPECT_TRUE(drawnXs(kLineY).empty());
  EXPECT_FALSE(drawnXs(y).empty());
}

TEST(WaveOffset, ShapesUseSinglePrecisionConstants) {
  struct Case {
    int32_t style, x, t;
    double offset;
  };
  // Reference values computed independently with the constants rounded to
  // single precision.
  const Case cases[] = {
      {0, 90, 5, 0.0},
      {1, 100, 37, 1.9797645569305997},
      {2, 60, 1240, -4.97843579157077},
      {3, 41, 500, 1.3138466617022724},
      {4, 150, 3000, -4.882950228861463},  // -4.8829543 with double constants
      {5, 77, 12, -4.506182242992335},
      {6, 189, 2500, -4.641407365030197},
      {7, 120, 4321, 3.019000527702728},
  };
  for (const Case& c : cases) EXPECT_NEAR(waveOffset(c.style, c.x, c.t), c.offset, 1e-9) << c.style;
}

}  // namespace
}  // namespace larkspin
