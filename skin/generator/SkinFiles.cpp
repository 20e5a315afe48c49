/*
 * Turns pictures and the glyph table into bytes and writes them out. Each encoder builds its
 * complete result in memory before writeBytes opens the file, so a picture that cannot be encoded
 * throws while an older file of that name is still intact.
 */
#include "SkinFiles.h"

#include "gfx/TgaWriter.h"

#include <fstream>
#include <stdexcept>
#include <string_view>

namespace larkspin::skin {

namespace {

void putByte(std::vector<std::byte>& out, unsigned value) { out.push_back(static_cast<std::byte>(value & 0xFFu)); }

// Shifting makes the byte order independent of the machine: 0x0102 goes out as 02 01 00 00.
void putLe32(std::vector<std::byte>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) putByte(out, value >> shift);
}

}  // namespace

// The shared encoder signals failure with an empty result; here that becomes an exception, so no
// empty picture file is written.
std::vector<std::byte> encodeTga(const Image& image) {
  std::vector<std::byte> out = larkspin::encodeTga(image.width, image.height, image.pixels);
  if (out.empty()) throw std::runtime_error("picture size does not fit a TGA header");
  return out;
}

std::vector<std::byte> encodeGlyphTable(const GlyphTable& table, int sheetWidth, int sheetHeight) {
  std::vector<std::byte> out;
  // The header takes 4 letters plus two 4-byte sizes, and each glyph four 4-byte numbers: 12 + 256
  // * 16 = 4108 bytes.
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
  // A failed open also leaves the stream in a failed state, so this check reports it too.
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

void writeTga(const std::filesystem::path& path, const Image& image) { writeBytes(path, encodeTga(image)); }

}  // namespace larkspin::skin
