// The program's own pictures, carried inside it next to the skin archive:
// the window icon (48, 32 and 16 pixels) and the pointing-hand cursor.
// Decoded on request; pixels are straight (not premultiplied) 32-bit BGRA.
#pragma once

#include "gfx/Surface.h"
#include "platform/PixelTypes.h"

#include <vector>

namespace larkspin {

// The icon pictures, largest first; those that fail to decode are left out.
[[nodiscard]] std::vector<Surface> programIcons();

// The hand cursor picture (32 x 32); cleared if it fails to decode.
[[nodiscard]] Surface handCursorPicture();

// The cursor's hot spot, in the picture's pixels.
inline constexpr ScreenPoint kHandCursorHotSpot{5, 2};

}  // namespace larkspin
