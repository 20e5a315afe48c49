// The TGA subset every skin image uses: no identification field, no colour
// map, no compression, 32 bits per pixel, origin at the bottom left. Only the
// width (offset 12) and height (offset 14), both unsigned 16-bit little-endian,
// are read from the header; the pixels start at offset 18 as bytes blue,
// green, red, alpha, bottom row first. Anything after the pixels (the skin
// files carry a 26-byte footer) is ignored.
#include "gfx/Surface.h"

#include <utility>

namespace larkspin {
namespace {

constexpr size_t kHeaderSize = 18;

uint32_t readU16(std::span<const std::byte> bytes, size_t offset) {
  return std::to_integer<uint32_t>(bytes[offset]) | (std::to_integer<uint32_t>(bytes[offset + 1]) << 8);
}

uint32_t readPixel(const std::byte* p) {
  return std::to_integer<uint32_t>(p[0]) | (std::to_integer<uint32_t>(p[1]) << 8) |
         (std::to_integer<uint32_t>(p[2]) << 16) | (std::to_integer<uint32_t>(p[3]) << 24);
}

}  // namespace

ImageStatus Surface::loadTga(std::span<const std::byte> file, bool premultiply) {
  destroy();
  if (file.size() < kHeaderSize) return ImageStatus::TooShort;
  const auto width = static_cast<int32_t>(readU16(file, 12));
  const auto height = static_cast<int32_t>(readU16(file, 14));
  if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide) return ImageStatus::BadSize;

  const size_t rowPixels = static_cast<size_t>(width);
  const size_t count = rowPixels * static_cast<size_t>(height);
  if (file.size() - kHeaderSize < count * 4) return ImageStatus::TooShort;

  std::vector<uint32_t> pixels(count);
  const std::byte* source = file.data() + kHeaderSize;
  for (int32_t fileRow = 0; fileRow < height; ++fileRow) {
    // The file stores the bottom row first; the surface is top-down.
    uint32_t* target = pixels.data() + static_cast<size_t>(height - 1 - fileRow) * rowPixels;
    for (size_t x = 0; x < rowPixels; ++x, source += 4) {
      const uint32_t pixel = readPixel(source);
      target[x] = premultiply ? premultiplied(pixel) : pixel;
    }
  }
  assign(width, height, std::move(pixels), false);
  return ImageStatus::Loaded;
}

}  // namespace larkspin
