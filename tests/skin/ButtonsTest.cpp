// The skin buttons, registered on a SkinCanvas as the player does: shapes
// that the hit test can tell apart, inside the cover's resting look.
#include "SkinFixture.h"

#include "gfx/SkinCanvas.h"

namespace larkspin::skintest {
namespace {

struct Button {
  const char* file;
  int id;
  int x;
  int y;
  int hotkey;
  int centreX;  // a point well inside the button's shape
  int centreY;
};

// Registration order, positions and hotkeys of the player.
constexpr std::array<Button, 11> kButtons{{
    {"b_play.tga", 1, 121, 181, 'X', 150, 210},   {"b_pause.tga", 3, 163, 172, 'C', 184, 185},
    {"b_stop.tga", 2, 183, 152, 'V', 204, 166},   {"b_next.tga", 4, 95, 178, 'B', 112, 195},
    {"b_prev.tga", 5, 69, 178, 'Z', 86, 195},     {"b_slider.tga", 9, 56, 171, 0, 114, 173},
    {"b_volume.tga", 10, 129, 132, 0, 163, 134},  {"b_min.tga", 6, 119, 19, 0, 124, 28},
    {"b_max.tga", 7, 129, 19, 0, 134, 28},        {"b_close.tga", 8, 139, 19, 0, 144, 28},
    {"b_link.tga", 11, 162, 44, 0, 199, 85},
}};

class Buttons : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const Button& button : kButtons) {
      // The picture has to be added first, because the button refers to it by the index that
      // addImage gives back.
      const ImageLoadResult image = canvas.addImage(Skin::get().bytes(button.file), true);
      // A fatal failure in SetUp keeps the test body from running, so no test meets a canvas with
      // fewer buttons than the table.
      ASSERT_TRUE(image.ok()) << button.file;
      canvas.registerButton(button.id, image.index, button.x, button.y, button.hotkey);
    }
  }

  [[nodiscard]] const Surface& imageOf(const SkinButton& button) const { return canvas.image(button.imageIndex); }
  // Takes canvas coordinates and shifts them into the button's own: point 150,210 on play, which
  // sits at 121,181, becomes 29,29.
  [[nodiscard]] bool opaque(const SkinButton& button, int x, int y) const {
    return button.opaqueAt(imageOf(button), x - button.x, y - button.y);
  }

  SkinCanvas canvas;
};

TEST_F(Buttons, EachShapeHitsItsOwnButtonAndItsCornersAreClear) {
  for (size_t i = 0; i < kButtons.size(); ++i) {
    const SkinButton& button = canvas.buttons()[i];
    SCOPED_TRACE(kButtons[i].file);
    // Asks the whole canvas, so a neighbour answering for this point fails the check just as a
    // hole in the button's own shape does.
    EXPECT_EQ(canvas.hitTest(kButtons[i].centreX, kButtons[i].centreY), kButtons[i].id);
    const int right = button.width - 1;
    const int bottom = button.height - 1;
    for (const auto& [column, row] : {std::pair{0, 0}, std::pair{right, 0}, std::pair{0, bottom}, std::pair{right, bottom}}) {
      EXPECT_FALSE(button.opaqueAt(imageOf(button), column, row)) << column << "," << row;
    }
  }
  EXPECT_EQ(canvas.hitTest(121, 181), 0) << "play's top-left corner is transparent";
}

TEST_F(Buttons, OpaqueShapesOfOverlappingButtonsAreDisjoint) {
  const auto buttons = canvas.buttons();
  for (size_t i = 0; i < buttons.size(); ++i) {
    for (size_t j = i + 1; j < buttons.size(); ++j) {
      const SkinButton& a = buttons[i];
      const SkinButton& b = buttons[j];
      // Only the common part of the two rectangles is walked, with right and bottom exclusive.
      // Pause at 163,172 and stop at 183,152, both 34 by 34, share x 183 to 196 and y 172 to 185.
      // For rectangles that lie apart the bounds cross and the loops do nothing.
      const int left = std::max(a.x, b.x);
      const int right = std::min(a.x + a.width, b.x + b.width);
      const int top = std::max(a.y, b.y);
      const int bottom = std::min(a.y + a.height, b.y + b.height);
      for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
          ASSERT_FALSE(opaque(a, x, y) && opaque(b, x, y))
              << kButtons[i].file << " and " << kButtons[j].file << " both at " << x << "," << y;
        }
      }
    }
  }
}

// The lit picture lies on the button's resting look: the cover is opaque
// under it, and the pressed picture has the same outline (give or take the
// pixel it sinks by).
TEST_F(Buttons, BothPicturesLieOnTheCoversRestingLook) {
  const Surface& cover = Skin::get().picture("cover.tga");
  for (size_t i = 0; i < kButtons.size(); ++i) {
    const SkinButton& button = canvas.buttons()[i];
    const Surface& image = imageOf(button);
    SCOPED_TRACE(kButtons[i].file);
    int lit = 0;
    int sharedOutline = 0;
    for (int row = 0; row < button.height; ++row) {
      for (int column = 0; column < button.width; ++column) {
        const uint32_t upper = alphaOf(image.at(column, row));
        if (upper == 0) continue;
        ++lit;
        // Compared by amount: an edge pixel of alpha 128 needs a cover pixel of at least 128 under
        // it.
        EXPECT_GE(alphaOf(cover.at(button.x + column, button.y + row)), upper) << column << "," << row;
        // Held to the last row, so that the lookup never leaves the picture: for play, row 57
        // stays 57 and reads row 115 of 116.
        const int below = std::min(row + 1, button.height - 1);
        const bool pressedThere = alphaOf(image.at(column, button.height + row)) != 0 ||
                                  alphaOf(image.at(column, button.height + below)) != 0;
        sharedOutline += pressedThere ? 1 : 0;
      }
    }
    EXPECT_GT(lit, button.width * button.height / 3) << "a shape, not a sliver";
    // At least 95 percent in whole numbers: of 1000 lit pixels, 950 need a pressed pixel at the
    // same place or one row lower.
    EXPECT_GE(sharedOutline * 100, lit * 95);
    // Mostly opaque where it shows: the player weights it by its alpha twice.
    EXPECT_EQ(alphaOf(image.at(kButtons[i].centreX - button.x, kButtons[i].centreY - button.y)), 255u);
  }
}

TEST(Knobs, AreOpaquePillsWithClearCorners) {
  for (const char* name : {"slider.tga", "volume.tga"}) {
    const Surface& knob = Skin::get().picture(name);
    SCOPED_TRACE(name);
    int opaque = 0;
    for (uint32_t pixel : knob.pixels()) opaque += alphaOf(pixel) == 255 ? 1 : 0;
    // Six tenths of the 176 pixels, rounded down to 105, so 106 opaque ones are the least that
    // pass.
    EXPECT_GT(opaque, 16 * 11 * 6 / 10);
    EXPECT_EQ(alphaOf(knob.at(0, 0)), 0u);
    EXPECT_EQ(alphaOf(knob.at(15, 10)), 0u);
  }
}

}  // namespace
}  // namespace larkspin::skintest
