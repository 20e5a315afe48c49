// A button of the skin: a rectangle on the back buffer whose image holds two
// pictures stacked vertically, the normal one (rows 0 .. height - 1) above
// the pressed one (rows height .. 2 * height - 1).
#pragma once

#include "gfx/Surface.h"

#include <cstdint>

namespace larkspin {

inline constexpr int32_t kFullGlow = 256;
inline constexpr int32_t kGlowDecayPerFrame = 12;

struct SkinButton {
  int32_t id = 0;          // also the player command it triggers
  int32_t imageIndex = 0;  // in the canvas's image list
  int32_t x = 0;           // top-left corner in back-buffer pixels
  int32_t y = 0;
  int32_t width = 0;       // the image's width
  int32_t height = 0;      // half the image's height, rounded down
  int32_t hotkey = 0;      // virtual-key code (letters are capital ASCII); 0 = none
  int32_t glow = 0;        // 0..256: strength of the normal picture

  // Whether the point (back-buffer pixels) lies in the button's rectangle.
  [[nodiscard]] bool contains(int32_t pointX, int32_t pointY) const;

  // Whether the normal picture is opaque (alpha not 0) at the column and row
  // relative to the button's corner. `image` is the button's own image.
  [[nodiscard]] bool opaqueAt(const Surface& image, int32_t column, int32_t row) const;
};

}  // namespace larkspin
