/*
 * Encodes a picture as a complete TGA file in memory, an 18-byte header, the pixels and a fixed
 * 26-byte footer, with wider values written low byte first whatever the machine's own order.
 */
#include "gfx/TgaWriter.h"

#include <string_view>

namespace larkspin {

namespace {

void putByte(std::vector<std::byte>& out, uint32_t value) { out.push_back(static_cast<std::byte>(value & 0xFFu)); }

void putLe16(std::vector<std::byte>& out, uint32_t value) {
  putByte(out, value);
  putByte(out, value >> 8);
}

void putLe32(std::vector<std::byte>& out, uint32_t value) {
  // 0x80FF0010 goes out as 10, 00, FF, 80, which for a pixel is blue, green, red, alpha.
  for (int shift = 0; shift < 32; shift += 8) putByte(out, value >> shift);
}

}  // namespace

std::vector<std::byte> encodeTga(int32_t width, int32_t height, std::span<const uint32_t> pixels) {
  // The header has 16 bits for each side, and the exact length check keeps subspan() below within
  // the pixels.
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF ||
      pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
    return {};
  }
  std::vector<std::byte> out;
  out.reserve(kTgaHeaderSize + pixels.size() * 4 + kTgaFooterSize);
  putByte(out, 0);                              // no id field
  putByte(out, 0);                              // no colour map
  putByte(out, 2);                              // uncompressed true colour
  for (int i = 0; i < 5; ++i) putByte(out, 0);  // colour map fields
  putLe16(out, 0);                              // x origin
  putLe16(out, 0);                              // y origin
  putLe16(out, static_cast<uint32_t>(width));
  putLe16(out, static_cast<uint32_t>(height));
  putByte(out, 32);
  putByte(out, 0x08);  // 8 alpha bits, origin bottom left
  const auto rowLength = static_cast<size_t>(width);
  // The test comes before the decrement, so the unsigned counter enters the body as height - 1
  // down to 0: a height of 3 writes rows 2, 1, 0.
  for (size_t row = static_cast<size_t>(height); row-- > 0;) {
    for (const uint32_t pixel : pixels.subspan(row * rowLength, rowLength)) putLe32(out, pixel);
  }
  putLe32(out, 0);  // extension area offset
  putLe32(out, 0);  // developer directory offset
  for (const char c : std::string_view("TRUEVISION-XFILE.")) putByte(out, static_cast<unsigned char>(c));
  putByte(out, 0);
  return out;
}

}  // namespace larkspin
