/*
 * Converts UTF-8 text to one code-page byte per character in a single pass. toCodePage offers the
 * front of the remaining text to decodeOne and maps a decoded character through codePageByte. When
 * decodeOne declines, one raw byte goes out as it is, so each turn consumes at least one byte.
 */
#include "visuals/CodePage.h"

#include <array>
#include <cstdint>
#include <optional>

namespace larkspin {
namespace {

constexpr char kNoGlyph = '?';

// Windows-1252 at 0x80..0x9F; 0 where the code page has no character.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

struct Decoded {
  char32_t code = 0;
  size_t length = 0;
};

// One well-formed UTF-8 character at the front of `text`, or nothing.
[[nodiscard]] std::optional<Decoded> decodeOne(std::string_view text) {
  const auto lead = static_cast<uint8_t>(text[0]);
  size_t length = 0;
  char32_t code = 0;
  // Smallest code that needs this length. The check after the loop uses it to refuse overlong
  // forms: E0 80 80 decodes to 0, below 0x800.
  char32_t minimum = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
    minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() < length) return std::nullopt;
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<uint8_t>(text[i]);
    if ((next & 0xC0u) != 0x80u) return std::nullopt;
    code = (code << 6) | (next & 0x3Fu);
  }
  // The lead ranges alone are not enough: F4 90 80 80 passes them but gives 0x110000, and ED A0 80
  // gives the surrogate 0xD800.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  return Decoded{code, length};
}

[[nodiscard]] char codePageByte(char32_t code) {
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<char>(code);
  for (size_t i = 0; i < kHighControls.size(); ++i) {
    // The table position is the distance from 0x80: U+2026 sits at 5 and becomes 0x85.
    if (kHighControls[i] != 0 && kHighControls[i] == code) return static_cast<char>(0x80 + i);
  }
  return kNoGlyph;
}

}  // namespace

size_t toCodePage(std::string_view utf8, std::span<char> out) {
  size_t written = 0;
  while (!utf8.empty() && written < out.size()) {
    const auto lead = static_cast<uint8_t>(utf8[0]);
    size_t used = 1;
    char byte = utf8[0];
    if (lead >= 0x80) {
      if (const auto decoded = decodeOne(utf8)) {
        byte = codePageByte(decoded->code);
        used = decoded->length;
      }
    }
    out[written++] = byte;
    utf8.remove_prefix(used);
  }
  return written;
}

}  // namespace larkspin
