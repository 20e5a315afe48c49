#include "gfx/SkinButton.h"

namespace larkspin {

bool SkinButton::contains(int32_t pointX, int32_t pointY) const {
  // 64-bit so that a corner near the int32 limits cannot overflow.
  const int64_t column = int64_t{pointX} - x;
  const int64_t row = int64_t{pointY} - y;
  return column >= 0 && column < width && row >= 0 && row < height;
}

bool SkinButton::opaqueAt(const Surface& image, int32_t column, int32_t row) const {
  if (column < 0 || row < 0 || column >= width || row >= height) return false;
  if (column >= image.width() || row >= image.height()) return false;
  return (image.at(column, row) >> 24) != 0;
}

}  // namespace larkspin
