/*
 * Copies a picture's rows in reverse order into a new one, leaving the source unchanged.
 */
#include "skin/Picture.h"

#include <algorithm>

namespace larkspin::kit {

Picture flippedTopToBottom(const Picture& picture) {
  Picture flipped(picture.width, picture.height);
  flipped.hasAlpha = picture.hasAlpha;
  const auto rowLength = static_cast<ptrdiff_t>(picture.width);
  for (int32_t y = 0; y < picture.height; ++y) {
    // With a height of 3, row 0 comes from row 2 and row 1 stays.
    const auto source = picture.pixels.begin() + (picture.height - 1 - y) * rowLength;
    std::copy(source, source + rowLength, flipped.pixels.begin() + y * rowLength);
  }
  return flipped;
}

}  // namespace larkspin::kit
