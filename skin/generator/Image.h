// The pixels every skin file stores: straight (not premultiplied) colour, one
// 32-bit value per pixel with blue in the low byte and alpha in the top byte,
// rows top-down. Cairo draws premultiplied; this is where the two meet.
#pragma once

#include "CairoHandles.h"
#include "gfx/StraightImage.h"

#include <cstdint>
#include <vector>

namespace larkspin::skin {

using Image = larkspin::StraightImage;

[[nodiscard]] constexpr uint32_t alphaOf(uint32_t pixel) { return pixel >> 24; }

// Premultiplied cairo pixels to straight ones.
Image imageFromSurface(cairo_surface_t* surface);
// Straight pixels to a premultiplied cairo surface (for previews and reuse).
SurfacePtr surfaceFromImage(const Image& image);
// Copies a rectangle out of a picture.
Image crop(const Image& image, int x, int y, int width, int height);

}  // namespace larkspin::skin
