#include "SkinFiles.h"

#include <fstream>
#include <stdexcept>
#include <string_view>

namespace larkspin::skin {

namespace {

void putByte(std::vector<std::byte>& out, unsigned value) { out.push_back(static_cast<std::byte>(value & 0xFFu)); }

void putLe16(std::vector<std::byte>& out, unsigned value) {
  putByte(out, value);
  putByte(out, value >> 8);
}

void putLe32(std::vector<std::byte>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) putByte(out, value >> shift);
}

}  // namespace

std::vector<std::byte> encodeTga(const Image& image) {
  if (image.width <= 0 || image.height <= 0 || image.width > 0xFFFF || image.height > 0xFFFF) {
    throw std::runtime_error("picture size does not fit a TGA header");
  }
  std::vector<std::byte> out;
  out.reserve(18 + image.pixels.size() * 4 + 26);
  putByte(out, 0);                      // no id field
  putByte(out, 0);                      // no colour map
  putByte(out, 2);                      // uncompressed true colour
  for (int i = 0; i < 5; ++i) putByte(out, 0);  // colour map fields
  putLe16(out, 0);                      // x origin
  putLe16(out, 0);                      // y origin
  putLe16(out, static_cast<unsigned>(image.width));
  putLe16(out, static_cast<unsigned>(image.height));
  putByte(out, 32);
  putByte(out, 0x08);                   // 8 alpha bits, origin bottom left
  for (int y = image.height - 1; y >= 0; --y) {
    for (int x = 0; x < image.width; ++x) putLe32(out, image.at(x, y));
  }
  putLe32(out, 0);                      // extension area offset
  putLe32(out, 0);                      // developer directory offset
  for (char c : std::string_view("TRUEVISION-XFILE.")) putByte(out, static_cast<unsigned char>(c));
  putByte(out, 0);
  return out;
}

std::vector<std::byte> encodeGlyphTable(const GlyphTable& table, int sheetWidth, int sheetHeight) {
  std::vector<std::byte> out;
  out.reserve(12 + table.size() * 16);
  for (char c : std::string_view("AFGN")) putByte(out, static_cast<unsigned char>(c));
  putLe32(out, static_cast<uint32_t>(sheetWidth));
  putLe32(out, static_cast<uint32_t>(sheetHeight));
  for (const GlyphRect& glyph : table) {
    putLe32(out, static_cast<uint32_t>(glyph.x));
    putLe32(out, static_cast<uint32_t>(glyph.y));
    putLe32(out, static_cast<uint32_t>(glyph.width));
    putLe32(out, static_cast<uint32_t>(glyph.height));
  }
  return out;
}

void writeBytes(const std::filesystem::path& path, const std::vector<std::byte>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

void writeTga(const std::filesystem::path& path, const Image& image) { writeBytes(path, encodeTga(image)); }

}  // namespace larkspin::skin
