// A 32-bit top-down DIB section selected into its own memory device
// context: the picture the window is drawn from on both presentation paths.
// Pixels are blue, green, red, alpha bytes, rows without gaps, the same
// layout as the core's pictures, so a frame is one copy.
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
  // Nothing when the system refuses the bitmap or the context.
  [[nodiscard]] static std::optional<DibSection> create(int32_t width, int32_t height);

  DibSection(DibSection&&) noexcept = default;
  DibSection& operator=(DibSection&&) noexcept = default;
  ~DibSection();

  [[nodiscard]] HDC dc() const { return dc_.get(); }
  [[nodiscard]] int32_t width() const { return width_; }
  [[nodiscard]] int32_t height() const { return height_; }

  // Copies the picture in at the top-left, clipped to the section; what the
  // picture does not cover is cleared to transparent black.
  void copyFrom(PixelView picture);

 private:
  DibSection(MemoryDc dc, BitmapHandle bitmap, HGDIOBJ previous, std::span<uint32_t> pixels, int32_t width,
             int32_t height);

  MemoryDc dc_;
  BitmapHandle bitmap_;
  HGDIOBJ previous_ = nullptr;  // the context's own bitmap, put back before either is deleted
  std::span<uint32_t> pixels_;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

}  // namespace larkspin::win32
