/*
 * Builds a bitmap section inside a memory context and fills it with pictures enlarged by a
 * whole-number scale. create() gives a complete, cleared section or nothing. enlargeFrom() then
 * writes through pixels_, which points into memory the bitmap owns, so the span is good only as
 * long as bitmap_ is. rescaled() joins the two: it reduces the pixels to skin size and enlarges
 * them into a new section.
 */
#include "platform/win32/DibSection.h"

#include "platform/DisplayScale.h"

#include <algorithm>
#include <vector>

namespace larkspin::win32 {

std::optional<DibSection> DibSection::create(int32_t width, int32_t height, int scale) {
  // A scale of at least 1 is also what lets the other methods divide by scale_ unchecked.
  if (width <= 0 || height <= 0 || scale < 1 || scale > kMaxDisplayScale) return std::nullopt;
  const int32_t sectionWidth = width * scale;
  const int32_t sectionHeight = height * scale;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = sectionWidth;
  info.bmiHeader.biHeight = -sectionHeight;  // negative: rows top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  BitmapHandle bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap || bits == nullptr) return std::nullopt;
  MemoryDc dc(CreateCompatibleDC(nullptr));
  if (!dc) return std::nullopt;
  HGDIOBJ previous = SelectObject(dc.get(), bitmap.get());
  const std::span<uint32_t> pixels(static_cast<uint32_t*>(bits),
                                   static_cast<size_t>(sectionWidth) * static_cast<size_t>(sectionHeight));
  std::fill(pixels.begin(), pixels.end(), 0u);
  // The span stays right through the moves, as it points at the bitmap's bits and not into the
  // handle objects.
  return DibSection(std::move(dc), std::move(bitmap), previous, pixels, sectionWidth, sectionHeight, scale);
}

DibSection::DibSection(MemoryDc dc, BitmapHandle bitmap, HGDIOBJ previous, std::span<uint32_t> pixels,
                       int32_t width, int32_t height, int scale)
    : dc_(std::move(dc)),
      bitmap_(std::move(bitmap)),
      previous_(previous),
      pixels_(pixels),
      width_(width),
      height_(height),
      scale_(scale) {}

DibSection::~DibSection() {
  // A bitmap still selected into a context cannot be deleted.
  if (dc_ && previous_ != nullptr) SelectObject(dc_.get(), previous_);
}

void DibSection::enlargeFrom(PixelView picture) { enlargeFrom(picture, {0, 0, picture.width, picture.height}); }

void DibSection::enlargeFrom(PixelView picture, const PixelRect& rect) {
  if (!picture.valid()) return;
  GdiFlush();  // the system may still be reading the section
  // Only a picture of exactly the skin's size honours rect, leaving the rest of the section as
  // earlier calls drew it. The path below ignores rect and redraws everything.
  if (picture.width * scale_ == width_ && picture.height * scale_ == height_) {
    enlargePixels(picture, rect, scale_, pixels_, width_);
    return;
  }
  // Another size: the part that fits, at the top-left, on a cleared section.
  std::fill(pixels_.begin(), pixels_.end(), 0u);
  const int32_t columns = std::min(picture.width, width_ / scale_);
  const int32_t rows = std::min(picture.height, height_ / scale_);
  for (int32_t y = 0; y < rows * scale_; ++y) {
    const uint32_t* from = picture.pixels.data() + static_cast<size_t>(y / scale_) * static_cast<size_t>(picture.width);
    uint32_t* to = pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
    // Dividing repeats each pixel scale_ times across, as y / scale_ does down: at scale 3, x from
    // 0 to 2 reads pixel 0 and x from 3 to 5 reads pixel 1.
    for (int32_t x = 0; x < columns * scale_; ++x) to[x] = from[x / scale_];
  }
}

std::optional<DibSection> DibSection::rescaled(int scale) const {
  // Made before any pixel is copied, so a refusal costs little and leaves this section untouched.
  std::optional<DibSection> next = create(width_ / scale_, height_ / scale_, scale);
  if (!next) return std::nullopt;
  const int32_t skinWidth = width_ / scale_;
  const int32_t skinHeight = height_ / scale_;
  std::vector<uint32_t> skin(static_cast<size_t>(skinWidth) * static_cast<size_t>(skinHeight));
  // GDI may still have drawing queued for this section, which must be finished before its memory
  // is read directly.
  GdiFlush();
  for (int32_t y = 0; y < skinHeight; ++y) {
    for (int32_t x = 0; x < skinWidth; ++x) {
      // The top-left pixel stands for its whole block, which loses nothing while enlargeFrom() has
      // filled the section. At scale 2, skin pixel (3, 1) is read from (6, 2).
      skin[static_cast<size_t>(y) * static_cast<size_t>(skinWidth) + static_cast<size_t>(x)] =
          pixels_[static_cast<size_t>(y * scale_) * static_cast<size_t>(width_) + static_cast<size_t>(x * scale_)];
    }
  }
  next->enlargeFrom({skin, skinWidth, skinHeight});
  return next;
}

}  // namespace larkspin::win32
