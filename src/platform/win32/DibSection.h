// A 32-bit top-down DIB section selected into its own memory device
// context: the picture the window is drawn from on both presentation paths.
// Pixels are blue, green, red, alpha bytes, rows without gaps, the same
// layout as the core's pictures.
//
// On a high-DPI screen the window shows each of the core's pixels as a
// scale x scale block: the section is the skin's size times the scale, and
// pictures are enlarged into it exactly (DisplayScale.h), so the window
// stays as sharp as the skin was drawn.
#pragma once

#include "platform/PixelTypes.h"
#include "platform/win32/Win32Handles.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>

namespace larkspin::win32 {

class DibSection {
 public:
  // A section for pictures of width x height skin pixels shown at `scale`.
  // Nothing when the system refuses the bitmap or the context.
  [[nodiscard]] static std::optional<DibSection> create(int32_t width, int32_t height, int scale = 1);

  DibSection(DibSection&&) noexcept = default;
  DibSection& operator=(DibSection&&) noexcept = default;
  ~DibSection();

  [[nodiscard]] HDC dc() const { return dc_.get(); }
  // The section's own size, in screen pixels.
  [[nodiscard]] int32_t width() const { return width_; }
  [[nodiscard]] int32_t height() const { return height_; }
  [[nodiscard]] int scale() const { return scale_; }
  [[nodiscard]] std::span<const uint32_t> pixels() const { return pixels_; }

  // Enlarges the picture's pixels in `rect` (skin pixels) into the section.
  // A picture of another size than the skin's is drawn at the top-left,
  // clipped, and what it does not cover is cleared to transparent black.
  void enlargeFrom(PixelView picture, const PixelRect& rect);
  void enlargeFrom(PixelView picture);

  // The same picture in a new section at another scale, taken from this
  // one's pixels (every block back to one pixel, then enlarged again).
  [[nodiscard]] std::optional<DibSection> rescaled(int scale) const;

 private:
  DibSection(MemoryDc dc, BitmapHandle bitmap, HGDIOBJ previous, std::span<uint32_t> pixels, int32_t width,
             int32_t height, int scale);

  MemoryDc dc_;
  BitmapHandle bitmap_;
  HGDIOBJ previous_ = nullptr;  // the context's own bitmap, put back before either is deleted
  std::span<uint32_t> pixels_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int scale_ = 1;
};

}  // namespace larkspin::win32
