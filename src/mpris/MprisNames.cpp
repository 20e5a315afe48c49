/*
 * Forms the bus names and track paths, and converts the player's text and times to what the bus
 * accepts. Text is checked as a whole: a single bad sequence makes busText() read all of it as
 * Latin-1, including parts that were valid UTF-8.
 */
#include "mpris/MprisNames.h"

#include <cmath>

namespace larkspin::mpris {

namespace {

// The length of the UTF-8 sequence starting at text[at], 0 when none is
// there (a stray continuation byte, an overlong or surrogate form, a cut).
[[nodiscard]] size_t utf8SequenceAt(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return 1;
  size_t length = 0;
  uint32_t point = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    point = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    point = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    point = lead & 0x07u;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    point = (point << 6) | (next & 0x3Fu);
  }
  // Indexed by length, the least code point that needs that many bytes. The pair C0 80 decodes to
  // 0, below 0x80, and is refused as overlong.
  static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  const bool valid = point >= kSmallest[length] && point <= 0x10FFFF && (point < 0xD800 || point > 0xDFFF);
  return valid ? length : 0;
}

[[nodiscard]] bool validUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const size_t length = utf8SequenceAt(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

}  // namespace

std::string instanceBusName(int64_t processId) {
  return std::string(kBusName) + ".instance" + std::to_string(processId);
}

std::string trackObjectPath(uint32_t trackIndex) { return "/org/larkspin/track/" + std::to_string(trackIndex); }

std::string busText(std::string_view text) {
  // No bus string may hold a NUL.
  std::string clean;
  for (const char c : text) {
    if (c != '\0') clean += c;
  }
  if (validUtf8(clean)) return clean;
  std::string latin;
  // Latin-1 bytes are code points themselves, so those from 0x80 up become two bytes: E9 gives C3
  // A9.
  for (const char c : clean) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      latin += c;
    } else {
      latin += static_cast<char>(0xC0 | (byte >> 6));
      latin += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return latin;
}

int64_t microseconds(double seconds) {
  // Written as a negation so that NaN, for which every comparison is false, also gives 0. 1.5
  // seconds become 1500000.
  if (!(seconds > 0.0)) return 0;
  return static_cast<int64_t>(std::llround(seconds * 1e6));
}

}  // namespace larkspin::mpris
