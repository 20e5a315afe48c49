// Byte-level fixtures for the imaging tests: TGA files and glyph tables built
// in memory, and the blend written out plainly from its rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace larkspin::test {

// A pixel from its four channels.
constexpr uint32_t bgra(uint32_t b, uint32_t g, uint32_t r, uint32_t a) {
  return b | (g << 8) | (r << 16) | (a << 24);
}

constexpr uint32_t channel(uint32_t pixel, int index) { return (pixel >> (8 * index)) & 0xFFu; }

// The blend of one pixel, exactly as the rule states it.
constexpr uint32_t referenceBlend(uint32_t source, uint32_t destination, int32_t globalAlpha) {
  const uint32_t a = (channel(source, 3) * static_cast<uint32_t>(globalAlpha)) >> 8;
  uint32_t result = destination & 0xFF000000u;
  for (int c = 0; c < 3; ++c) {
    const uint32_t value = ((channel(source, c) * a) >> 8) + ((channel(destination, c) * (256 - a)) >> 8);
    result |= value << (8 * c);
  }
  return result;
}

inline void putLe(std::vector<std::byte>& bytes, uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes.push_back(static_cast<std::byte>((value >> (8 * i)) & 0xFFu));
}

// An uncompressed 32-bit TGA of the skin's kind. `topDown` lists the pixels
// as they should appear in the surface; the file stores the bottom row first.
// The 26-byte footer of the skin files is appended.
inline std::vector<std::byte> tgaFile(uint16_t width, uint16_t height, std::span<const uint32_t> topDown) {
  std::vector<std::byte> bytes;
  const uint8_t header[12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (uint8_t b : header) bytes.push_back(std::byte{b});
  putLe(bytes, width, 2);
  putLe(bytes, height, 2);
  bytes.push_back(std::byte{32});
  bytes.push_back(std::byte{0x08});
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) putLe(bytes, topDown[static_cast<size_t>(y) * width + static_cast<size_t>(x)], 4);
  }
  bytes.resize(bytes.size() + 26, std::byte{0});
  return bytes;
}

// A TGA of one colour.
inline std::vector<std::byte> solidTga(uint16_t width, uint16_t height, uint32_t pixel) {
  const std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, pixel);
  return tgaFile(width, height, pixels);
}

struct GlyphRecord {
  int32_t x = 0, y = 0, width = 0, height = 0;
};

// A 4108-byte glyph table: the tag, the sheet size, then 256 records.
inline std::vector<std::byte> glyphTable(std::span<const GlyphRecord, 256> records, int32_t sheetWidth = 512,
                                         int32_t sheetHeight = 168) {
  std::vector<std::byte> bytes;
  for (char c : {'A', 'F', 'G', 'N'}) bytes.push_back(static_cast<std::byte>(c));
  putLe(bytes, static_cast<uint32_t>(sheetWidth), 4);
  putLe(bytes, static_cast<uint32_t>(sheetHeight), 4);
  for (const GlyphRecord& r : records) {
    for (int32_t v : {r.x, r.y, r.width, r.height}) putLe(bytes, static_cast<uint32_t>(v), 4);
  }
  return bytes;
}

}  // namespace larkspin::test
