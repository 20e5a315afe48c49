// Picture files keep colours unmultiplied by their alpha ("straight"), the
// player's pictures keep them multiplied in. One conversion for every file
// the kit writes.
#pragma once

#include "platform/PixelTypes.h"

#include <cstdint>
#include <vector>

namespace larkspin::kit {

// The picture's pixels as bytes R, G, B, A, rows top-down without gaps,
// each colour divided by its alpha (c * 255 / a, rounded, at most 255); a
// pixel with alpha 0 becomes 0, 0, 0, 0. Empty for an invalid view.
[[nodiscard]] std::vector<uint8_t> straightRgba(PixelView premultiplied);

}  // namespace larkspin::kit
