// A rectangle of pixels: left and top included, right and bottom excluded.
#pragma once

#include <algorithm>
#include <cstdint>

namespace larkspin {

struct PixelRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  [[nodiscard]] constexpr bool empty() const { return right <= left || bottom <= top; }
  // Negative when the rectangle is inverted, so check empty() before using it as a size.
  [[nodiscard]] constexpr int32_t width() const { return right - left; }
  [[nodiscard]] constexpr int32_t height() const { return bottom - top; }
  friend constexpr bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Rectangles that do not meet give an inverted result, not a zeroed one: left 0, right 4 against
// left 6, right 9 gives left 6, right 4, which empty() recognises.
[[nodiscard]] constexpr PixelRect intersection(const PixelRect& a, const PixelRect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Touching edges do not count: right 4 against left 4 leaves a width of 0.
[[nodiscard]] constexpr bool overlaps(const PixelRect& a, const PixelRect& b) { return !intersection(a, b).empty(); }

}  // namespace larkspin
