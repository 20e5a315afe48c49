// Writers for the two file formats of the skin: 32-bit TGA pictures and the
// .afn glyph table.
#pragma once

#include "Image.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace larkspin::skin {

struct GlyphRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};
using GlyphTable = std::array<GlyphRect, 256>;

// Type 2, 32 bits, descriptor 0x08, no id field, no colour map, rows
// bottom-up, then the 26-byte TGA 2.0 footer.
std::vector<std::byte> encodeTga(const Image& image);
// "AFGN", sheet width and height, then 256 records x, y, width, height, all
// 32-bit little-endian.
std::vector<std::byte> encodeGlyphTable(const GlyphTable& table, int sheetWidth, int sheetHeight);

void writeBytes(const std::filesystem::path& path, const std::vector<std::byte>& bytes);
void writeTga(const std::filesystem::path& path, const Image& image);

}  // namespace larkspin::skin
