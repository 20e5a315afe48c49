#include "platform/win32/DibSection.h"

#include <algorithm>

namespace larkspin::win32 {

std::optional<DibSection> DibSection::create(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return std::nullopt;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // negative: rows top-down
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
                                   static_cast<size_t>(width) * static_cast<size_t>(height));
  std::fill(pixels.begin(), pixels.end(), 0u);
  return DibSection(std::move(dc), std::move(bitmap), previous, pixels, width, height);
}

DibSection::DibSection(MemoryDc dc, BitmapHandle bitmap, HGDIOBJ previous, std::span<uint32_t> pixels,
                       int32_t width, int32_t height)
    : dc_(std::move(dc)),
      bitmap_(std::move(bitmap)),
      previous_(previous),
      pixels_(pixels),
      width_(width),
      height_(height) {}

DibSection::~DibSection() {
  // A bitmap still selected into a context cannot be deleted.
  if (dc_ && previous_ != nullptr) SelectObject(dc_.get(), previous_);
}

void DibSection::copyFrom(PixelView picture) {
  if (!picture.valid()) return;
  GdiFlush();  // the system may still be reading the section
  const auto rowPixels = static_cast<size_t>(std::min(width_, picture.width));
  const auto rows = static_cast<size_t>(std::min(height_, picture.height));
  if (rowPixels < static_cast<size_t>(width_) || rows < static_cast<size_t>(height_)) {
    std::fill(pixels_.begin(), pixels_.end(), 0u);
  }
  for (size_t y = 0; y < rows; ++y) {
    const auto source = picture.pixels.subspan(y * static_cast<size_t>(picture.width), rowPixels);
    std::copy(source.begin(), source.end(), pixels_.begin() + static_cast<std::ptrdiff_t>(y * static_cast<size_t>(width_)));
  }
}

}  // namespace larkspin::win32
