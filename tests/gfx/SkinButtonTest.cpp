#include "GfxFixtures.h"
#include "gfx/SkinCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace larkspin {
namespace {

using test::bgra;
using test::referenceBlend;

constexpr uint32_t kBackground = bgra(10, 20, 30, 201);
constexpr uint32_t kClear = bgra(99, 99, 99, 0);  // transparent, with colour left in it
constexpr int32_t kKeyX = 88, kKeyV = 86;

// A button image: normal picture on top, pressed picture below, each 6 x 6.
// `opaque(x, y)` says which pixels of the normal picture are opaque; the
// pressed picture is opaque throughout.
template <typename Opaque>
std::vector<std::byte> buttonImage(uint32_t normal, uint32_t pressed, Opaque opaque) {
  std::vector<uint32_t> pixels(6 * 12);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 6; ++x) {
      pixels[static_cast<size_t>(y * 6 + x)] = y >= 6 ? pressed : (opaque(x, y) ? normal : kClear);
    }
  }
  return test::tgaFile(6, 12, pixels);
}

// Three buttons on a 40 x 12 back buffer:
//   play  (id 1, hotkey X) at (0, 0): opaque in columns 0..2, except its corner (0, 0);
//   pause (id 3, no key)   at (2, 0): opaque everywhere, so its rectangle overlaps play's;
//   stop  (id 2, hotkey V) at (20, 0): opaque everywhere.
class SkinButtonTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kPlayNormal = bgra(200, 0, 0, 255), kPlayPressed = bgra(0, 200, 0, 255);
  static constexpr uint32_t kPauseNormal = bgra(0, 0, 200, 180), kStopNormal = bgra(60, 70, 80, 255);

  void SetUp() override {
    const auto play = canvas.addImage(
        buttonImage(kPlayNormal, kPlayPressed, [](int x, int y) { return x <= 2 && !(x == 0 && y == 0); }), false);
    canvas.registerButton(1, play.index, 0, 0, kKeyX);
    const auto pause = canvas.addImage(buttonImage(kPauseNormal, kPauseNormal, [](int, int) { return true; }), false);
    canvas.registerButton(3, pause.index, 2, 0, 0);
    const auto stop = canvas.addImage(buttonImage(kStopNormal, kStopNormal, [](int, int) { return true; }), false);
    canvas.registerButton(2, stop.index, 20, 0, kKeyV);
    ASSERT_TRUE(play.ok() && pause.ok() && stop.ok());
    ASSERT_TRUE(canvas.makeBackBuffer(40, 12));
    paintBackground();
  }

  void paintBackground() { std::ranges::fill(canvas.backBuffer().pixels(), kBackground); }
  [[nodiscard]] SkinButton& button(int32_t id) {
    return *std::ranges::find(canvas.buttons(), id, &SkinButton::id);
  }
  [[nodiscard]] uint32_t at(int32_t x, int32_t y) const { return canvas.backBuffer().at(x, y); }
  // One frame: the background, then the buttons.
  void frame(int32_t x, int32_t y) {
    paintBackground();
    canvas.updateButtons(x, y);
  }
  [[nodiscard]] bool untouched() const {
    return std::ranges::all_of(canvas.backBuffer().pixels(), [](uint32_t p) { return p == kBackground; });
  }

  SkinCanvas canvas;
};

TEST_F(SkinButtonTest, RegistrationTakesTheImageSizeHalved) {
  const SkinButton& play = canvas.buttons()[0];
  EXPECT_EQ(play.id, 1);
  EXPECT_EQ(play.imageIndex, 0);
  EXPECT_EQ(play.width, 6);
  EXPECT_EQ(play.height, 6);
  EXPECT_EQ(play.hotkey, kKeyX);
  EXPECT_EQ(play.glow, 0);
  EXPECT_THROW(canvas.registerButton(4, 3, 0, 0, 0), std::out_of_range);
  EXPECT_EQ(canvas.buttons().size(), 3u);
}

TEST_F(SkinButtonTest, HitTestSkipsTransparentPixelsAndTheFirstOpaqueButtonWins) {
  struct Case {
    int32_t x, y, id;
  };
  const Case cases[] = {
      {0, 0, 0},   // play's corner is transparent and pause's rectangle starts at x 2
      {0, 1, 1},  {1, 5, 1},
      {2, 1, 1},   // both opaque: play was registered first
      {4, 1, 3},   // transparent in play, so pause is tried next
      {7, 5, 3},  {8, 1, 0}, {1, 6, 0},  // outside every rectangle (the pressed half is not hit)
      {20, 0, 2}, {25, 5, 2}, {26, 0, 0}, {-1, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(canvas.hitTest(c.x, c.y), c.id) << c.x << "," << c.y;

  const SkinButton& play = canvas.buttons()[0];
  EXPECT_FALSE(play.opaqueAt(canvas.image(0), 0, 0));
  EXPECT_TRUE(play.opaqueAt(canvas.image(0), 2, 5));
  EXPECT_FALSE(play.opaqueAt(canvas.image(0), 2, 6));  // the pressed picture is never tested
  EXPECT_FALSE(play.opaqueAt(canvas.image(0), -1, 1));
}

TEST_F(SkinButtonTest, HoverLightsAtFullStrength) {
  frame(1, 1);
  EXPECT_EQ(canvas.hoveredButtonId(), 1);
  EXPECT_EQ(button(1).glow, 256);
  EXPECT_EQ(at(1, 1), referenceBlend(kPlayNormal, kBackground, 256));
  EXPECT_EQ(at(0, 0), kBackground);  // transparent pixel of the picture
  EXPECT_EQ(at(4, 1), kBackground);  // pause is not lit
  frame(30, 1);
  EXPECT_EQ(canvas.hoveredButtonId(), 0);
  EXPECT_EQ(button(1).glow, 244);
}

TEST_F(SkinButtonTest, GlowDecaysTwelveAFrame) {
  // A glow of 256 on an unhovered button is drawn at 244.
  EXPECT_EQ(canvas.hotkeyButton(kKeyX), 1);
  EXPECT_EQ(button(1).glow, 256);
  frame(30, 11);
  EXPECT_EQ(button(1).glow, 244);
  EXPECT_EQ(at(1, 1), referenceBlend(kPlayNormal, kBackground, 244));

  // A glow of 5 becomes 0 and is not drawn.
  button(2).glow = 5;
  button(1).glow = 0;
  frame(30, 11);
  EXPECT_EQ(button(2).glow, 0);
  EXPECT_TRUE(untouched());
}

TEST_F(SkinButtonTest, AHotkeyFlashFadesOverTwentyOneFrames) {
  EXPECT_EQ(canvas.hotkeyButton(kKeyV), 2);
  std::vector<int32_t> drawnAt;
  for (int i = 0; i < 30; ++i) {
    frame(30, 11);
    if (at(21, 1) != kBackground) {
      drawnAt.push_back(button(2).glow);
      EXPECT_EQ(at(21, 1), referenceBlend(kStopNormal, kBackground, button(2).glow)) << i;
    }
  }
  std::vector<int32_t> expected;
  for (int32_t glow = 244; glow > 0; glow -= 12) expected.push_back(glow);
  EXPECT_EQ(expected.size(), 21u);
  EXPECT_EQ(drawnAt, expected);
  EXPECT_EQ(button(2).glow, 0);
}

TEST_F(SkinButtonTest, HotkeysMatchTheFirstButtonWithThatCode) {
  EXPECT_EQ(canvas.hotkeyButton(0), 0);  // pause's hotkey is 0, yet 0 matches nothing
  EXPECT_EQ(button(3).glow, 0);
  EXPECT_EQ(canvas.hotkeyButton(67), 0);
  EXPECT_EQ(canvas.hotkeyButton(kKeyV), 2);
}

TEST_F(SkinButtonTest, PressThenMoveOntoAnotherButton) {
  frame(1, 1);  // hovering play lights it
  canvas.setCapturing(true);
  canvas.setCapturedButtonId(canvas.hitTest(1, 1));

  // On the held button: only its pressed picture, at full strength.
  frame(1, 1);
  EXPECT_EQ(canvas.hoveredButtonId(), 1);
  EXPECT_EQ(button(1).glow, 0);
  EXPECT_EQ(at(1, 1), referenceBlend(kPlayPressed, kBackground, 256));
  EXPECT_EQ(at(0, 0), referenceBlend(kPlayPressed, kBackground, 256));  // the whole pressed picture

  // Onto stop while holding: play is not drawn at all, stop does not light
  // up and the hovered id stays 1.
  frame(21, 1);
  EXPECT_EQ(canvas.hoveredButtonId(), 1);
  EXPECT_EQ(button(1).glow, 0);
  EXPECT_EQ(button(2).glow, 0);
  EXPECT_TRUE(untouched());

  // Released over nothing: the hovered id clears on the next frame.
  canvas.setCapturing(false);
  canvas.setCapturedButtonId(0);
  frame(30, 11);
  EXPECT_EQ(canvas.hoveredButtonId(), 0);
}

TEST_F(SkinButtonTest, WhileHoldingTheHitPassesOverOtherButtons) {
  canvas.setCapturing(true);
  canvas.setCapturedButtonId(3);
  button(1).glow = 100;
  // (2, 1) is opaque in play too, but pause is the one held: play is passed
  // over (its glow decays, and it is not drawn in this frame) and pause takes
  // the hit.
  frame(2, 1);
  EXPECT_EQ(canvas.hoveredButtonId(), 3);
  EXPECT_EQ(button(1).glow, 88);
  EXPECT_EQ(at(1, 1), kBackground);
  EXPECT_EQ(at(2, 1), referenceBlend(kPauseNormal, kBackground, 256));
  // Away from both, play's remaining glow is drawn again.
  frame(30, 11);
  EXPECT_EQ(canvas.hoveredButtonId(), 3);
  EXPECT_EQ(at(1, 1), referenceBlend(kPlayNormal, kBackground, 76));
}

TEST_F(SkinButtonTest, DisabledCanvasIgnoresThePointerButNotHotkeys) {
  button(1).glow = 100;
  canvas.setEnabled(false);
  EXPECT_EQ(canvas.hitTest(1, 1), 0);
  frame(21, 1);
  EXPECT_EQ(button(1).glow, 100);
  EXPECT_EQ(button(2).glow, 0);
  EXPECT_EQ(canvas.hoveredButtonId(), 0);
  EXPECT_TRUE(untouched());
  EXPECT_EQ(canvas.hotkeyButton(kKeyV), 2);
  EXPECT_EQ(button(2).glow, 256);
}

TEST(SkinButton, OddImageHeightLeavesTheLastRowUndrawn) {
  SkinCanvas canvas;
  const std::vector<uint32_t> pixels(2 * 13, bgra(255, 255, 255, 255));
  const auto image = canvas.addImage(test::tgaFile(2, 13, pixels), false);
  canvas.registerButton(5, image.index, 0, 0, 0);
  EXPECT_EQ(canvas.buttons()[0].height, 6);
  ASSERT_TRUE(canvas.makeBackBuffer(2, 13));
  canvas.setCapturing(true);
  canvas.setCapturedButtonId(5);
  canvas.updateButtons(0, 0);
  // Pressed rows 6..11 of the image land on rows 0..5 of the buffer.
  EXPECT_EQ(std::ranges::count(canvas.backBuffer().pixels(), 0u), 2 * 7);
  EXPECT_EQ(canvas.backBuffer().at(1, 5), bgra(254, 254, 254, 0));
}

TEST(SkinButton, AButtonWhoseImageFailedNeverHitsOrDraws) {
  SkinCanvas canvas;
  const auto broken = canvas.addImage({}, true);
  ASSERT_FALSE(broken.ok());
  canvas.registerButton(8, broken.index, 0, 0, 0);
  ASSERT_TRUE(canvas.makeBackBuffer(4, 4));
  EXPECT_EQ(canvas.hitTest(0, 0), 0);
  EXPECT_EQ(canvas.hotkeyButton(0), 0);
  canvas.buttons()[0].glow = 256;
  canvas.updateButtons(0, 0);
  EXPECT_EQ(std::ranges::count(canvas.backBuffer().pixels(), 0u), 16);
}

}  // namespace
}  // namespace larkspin
