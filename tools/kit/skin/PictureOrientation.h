// Telling a picture stored upside down from one the right way up.
//
// The picture is held against a reference it must agree with, as stored
// and turned top to bottom; one that agrees closely only when turned was
// saved upside down. Two kinds of agreement:
//
// - Content: how the picture's visible lightness (lightness times alpha)
//   follows the reference's, as a correlation. Against the shipped picture
//   of the same place it finds every picture made from a shipped one
//   (recoloured, painted over, converted by a tool that lost the TGA's
//   origin), whatever its shape.
// - Masks: the pixels that carry the picture (opaque ones; for a data map
//   the mapped ones) laid over the player's fixed geometry: the places of
//   the skin buttons for the cover, the cover's shape for the other window
//   pictures and the data maps. It speaks for pictures all of the maker's
//   own whose shape is not symmetric from top to bottom.
//
// Pictures that agree as badly, or as well, either way are given the
// benefit of the doubt.
#pragma once

#include "skin/Picture.h"

#include <cstdint>
#include <vector>

namespace larkspin::kit {

// One byte per pixel, 1 where marked, rows top-down.
using Mask = std::vector<uint8_t>;

[[nodiscard]] Mask opaqueMask(const Picture& picture);
[[nodiscard]] Mask mappedMask(const Picture& dataMap);

enum class Agreement {
  ShareOfPicture,    // the part of the picture's mask that lies on the reference
  ShareOfReference,  // the part of the reference that the picture covers
  Overlap,           // the shared part of the two together (intersection over union)
};

// The agreement of a picture's mask with a reference of the same size, as
// stored and turned top to bottom, each 0..1 (1 when both are empty).
struct Orientation {
  double asStored = 0.0;
  double turned = 0.0;
};
[[nodiscard]] Orientation compareOrientation(const Mask& picture, const Mask& reference, int32_t width,
                                             Agreement agreement);

// The correlation (0..1; 0 for none or a negative one) of the visible
// lightness of `picture` with that of `reference`, of the same size.
[[nodiscard]] Orientation compareContent(const Picture& picture, const Picture& reference);

// Agrees closely (0.8) only when turned, and by a wide margin (0.25).
[[nodiscard]] bool looksUpsideDown(const Orientation& orientation);

}  // namespace larkspin::kit
