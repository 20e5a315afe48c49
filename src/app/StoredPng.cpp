#include "app/StoredPng.h"

#include <algorithm>
#include <array>
#include <span>

namespace larkspin {

namespace {

constexpr std::array<uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The most a stored deflate block holds.
constexpr size_t kStoredBlockBytes = 65535;
constexpr uint8_t kColourTypeRgba = 6;
constexpr uint32_t kAdlerModulus = 65521;

[[nodiscard]] std::array<uint32_t, 256> crcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

void appendBigEndian(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void appendChunk(std::vector<uint8_t>& out, const char (&type)[5], std::span<const uint8_t> data) {
  appendBigEndian(out, static_cast<uint32_t>(data.size()));
  const size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  appendBigEndian(out, pngCrc(std::span(out).subspan(typeAt)));
}

// The skin's (c * a) >> 8 undone: the smallest straight colour that
// multiplies to this one, which for an opaque pixel is the skin's own.
[[nodiscard]] uint8_t straightChannel(uint32_t channel, uint32_t alpha) {
  if (alpha == 0) return 0;
  return static_cast<uint8_t>(std::min<uint32_t>(255, (channel * 256 + alpha - 1) / alpha));
}

// The picture's rows, each behind PNG's filter byte 0 (none), as R, G, B, A.
[[nodiscard]] std::vector<uint8_t> scanlines(PixelView picture, bool premultiplied) {
  std::vector<uint8_t> rows;
  rows.reserve(static_cast<size_t>(picture.height) * (1 + static_cast<size_t>(picture.width) * 4));
  for (int32_t y = 0; y < picture.height; ++y) {
    rows.push_back(0);
    for (int32_t x = 0; x < picture.width; ++x) {
      const uint32_t pixel = picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width) +
                                            static_cast<size_t>(x)];
      const uint32_t a = pixel >> 24;
      for (const int shift : {16, 8, 0}) {
        const uint32_t c = (pixel >> shift) & 0xFFu;
        rows.push_back(premultiplied ? straightChannel(c, a) : static_cast<uint8_t>(c));
      }
      rows.push_back(static_cast<uint8_t>(a));
    }
  }
  return rows;
}

// A zlib stream of stored blocks: header, the blocks, the Adler-32 of the data.
[[nodiscard]] std::vector<uint8_t> storedZlib(std::span<const uint8_t> data) {
  std::vector<uint8_t> out{0x78, 0x01};  // deflate, 32 KiB window, no dictionary; a multiple of 31
  size_t at = 0;
  do {
    const size_t length = std::min(kStoredBlockBytes, data.size() - at);
    const bool last = at + length == data.size();
    out.push_back(last ? 1 : 0);  // BFINAL, BTYPE 00 (stored)
    const auto len = static_cast<uint16_t>(length);
    const auto nlen = static_cast<uint16_t>(~len);
    out.insert(out.end(), {static_cast<uint8_t>(len), static_cast<uint8_t>(len >> 8), static_cast<uint8_t>(nlen),
                           static_cast<uint8_t>(nlen >> 8)});
    out.insert(out.end(), data.begin() + static_cast<ptrdiff_t>(at),
               data.begin() + static_cast<ptrdiff_t>(at + length));
    at += length;
  } while (at < data.size());
  uint32_t a = 1;
  uint32_t b = 0;
  for (const uint8_t byte : data) {
    a = (a + byte) % kAdlerModulus;
    b = (b + a) % kAdlerModulus;
  }
  appendBigEndian(out, (b << 16) | a);
  return out;
}

}  // namespace

uint32_t pngCrc(std::span<const uint8_t> bytes, uint32_t crc) {
  static const std::array<uint32_t, 256> table = crcTable();
  uint32_t c = ~crc;
  for (const uint8_t byte : bytes) c = table[(c ^ byte) & 0xFFu] ^ (c >> 8);
  return ~c;
}

std::vector<uint8_t> storedPng(PixelView picture, bool premultiplied) {
  if (!picture.valid()) return {};
  std::vector<uint8_t> file(kSignature.begin(), kSignature.end());
  std::vector<uint8_t> header;
  appendBigEndian(header, static_cast<uint32_t>(picture.width));
  appendBigEndian(header, static_cast<uint32_t>(picture.height));
  // 8 bits a channel, RGBA, deflate, adaptive filtering, no interlace.
  header.insert(header.end(), {8, kColourTypeRgba, 0, 0, 0});
  appendChunk(file, "IHDR", header);
  appendChunk(file, "IDAT", storedZlib(scanlines(picture, premultiplied)));
  appendChunk(file, "IEND", {});
  return file;
}

}  // namespace larkspin
