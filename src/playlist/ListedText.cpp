/*
 * Checks bytes for well-formed UTF-8 and converts Windows-1252 to UTF-8. The check takes the
 * sequence length from the lead byte, gathers the payload bits and then judges the finished code
 * point. The conversion maps each byte to one code point and encodes it, so no byte value is
 * refused.
 */
#include "playlist/ListedText.h"

#include <array>
#include <cstdint>

namespace larkspin {

namespace {

// The characters of Windows-1252 at 80..9F; the unused bytes keep their C1
// control.
constexpr std::array<char16_t, 32> kWindows1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes at most three bytes, so `c` must not exceed U+FFFF; the table and plain byte values stay
// below that. 0x20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

bool isWellFormedUtf8(std::string_view bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    const auto lead = static_cast<uint8_t>(bytes[at]);
    size_t length = 0;
    char32_t c = 0;
    if (lead < 0x80) {
      ++at;
      continue;
    }
    // C0 and C1 could only start overlong forms of ASCII. Excluding them here is why two-byte
    // sequences need no shortest-form test later.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      c = lead & 0x07;
    } else {
      return false;  // a continuation byte, an overlong lead or beyond U+10FFFF
    }
    // Must come before the loop, which would otherwise read past the end when the last sequence is
    // cut short.
    if (bytes.size() - at < length) return false;
    for (size_t i = 1; i < length; ++i) {
      const auto next = static_cast<uint8_t>(bytes[at + i]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    const char32_t shortest = length == 3 ? 0x800 : 0x10000;
    // E0 80 AF decodes to 0x2F, below 0x800, and is refused as overlong; ED A0 80 decodes to the
    // surrogate 0xD800.
    if ((length > 2 && c < shortest) || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
    at += length;
  }
  return true;
}

std::string utf8FromWindows1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char byte : bytes) {
    const auto b = static_cast<uint8_t>(byte);
    // Outside 80..9F a byte is its own code point: E9 is U+00E9, written as C3 A9.
    appendUtf8(out, b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : char32_t{b});
  }
  return out;
}

}  // namespace larkspin
