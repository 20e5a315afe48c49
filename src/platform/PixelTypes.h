// Plain value types the Platform seam speaks in.
//
// Coordinates are pixels. Screen coordinates have their origin at the top
// left of the screen; client coordinates at the top left of the window.
#pragma once

#include "gfx/PixelRect.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace larkspin {

struct ScreenPoint {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

struct ScreenSize {
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

// A window's rectangle in screen pixels; right and bottom are excluded, as in
// a Windows RECT, so right - left is the width.
struct ScreenRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// A picture to present, borrowed for the duration of one call: 32-bit pixels
// (blue in the low byte, then green, red, alpha), rows top-down without gaps.
struct PixelView {
  std::span<const uint32_t> pixels;
  int32_t width = 0;
  int32_t height = 0;

  // True when the sides are positive and the span holds width * height pixels.
  [[nodiscard]] bool valid() const {
    return width > 0 && height > 0 &&
           pixels.size() >= static_cast<size_t>(width) * static_cast<size_t>(height);
  }
};

}  // namespace larkspin
