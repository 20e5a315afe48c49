// The checks a disk maker's picture passes before it goes into a skin:
// the size its place needs, an alpha channel where the player shows alpha
// (and not a transparent one), band fields in range in a data map, and
// right side up (PictureOrientation.h). Each problem is one line that names the
// file and says what to do.
#pragma once

#include "skin/Picture.h"
#include "skin/PictureOrientation.h"
#include "skin/SkinSlots.h"

#include <string>
#include <vector>

namespace larkspin::kit {

// What a picture is held against; null where there is nothing to compare.
struct CheckReferences {
  const Picture* shipped = nullptr;    // the built-in picture of the same place
  const Mask* buttonPlaces = nullptr;  // the cover only: where the buttons sit
  const Mask* coverShape = nullptr;    // other window pictures and data maps
};

// What is wrong with a picture of `width` x `height` pixels in the slot's
// place ("is W x H pixels; its place in the skin needs ..."), or empty.
[[nodiscard]] std::string slotSizeProblem(const SkinSlot& slot, int32_t width, int32_t height);

[[nodiscard]] std::vector<std::string> checkPicture(const SkinSlot& slot, const std::string& file,
                                                    const Picture& picture, const CheckReferences& references);

// A data map's band: the red byte's high four bits.
[[nodiscard]] constexpr uint32_t bandOf(uint32_t pixel) { return (pixel >> 20) & 0xFu; }
inline constexpr uint32_t kBandCount = 8;

}  // namespace larkspin::kit
