/*
 * Escapes text byte by byte for the terminal: printable ASCII and whole valid UTF-8 characters
 * pass through, and whatever the decoder rejects becomes \xNN.
 */
#include "TerminalText.h"

#include <cstdint>

namespace larkspin::kit {

namespace {

// The length of the valid UTF-8 sequence at the start of `text` that
// encodes a printable character (one of U+00A0 and above), or 0.
[[nodiscard]] size_t printableSequence(std::string_view text) {
  // Byte 0 is read unchecked, so `text` must not be empty; the loop in shown() ensures that.
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  size_t length = 0;
  uint32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07u;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0u) != 0x80u) return 0;
    code = (code << 6) | (byte(i) & 0x3Fu);
  }
  // Smallest code each length may encode, indexed by length: E0 80 AF decodes to 0x2F, below
  // 0x800, and is refused as overlong.
  const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  const bool valid = code >= least[length] && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
  return valid && code >= 0xA0 ? length : 0;
}

}  // namespace

std::string shown(std::string_view text) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
      ++i;
    } else if (const size_t length = printableSequence(text.substr(i)); length > 0) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      // Only one byte is consumed, so decoding resumes at the next: C2 9B (U+009B) comes out as
      // \xc2\x9b. A literal backslash passes unchanged, so the output cannot be reliably reversed.
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xFu];
      ++i;
    }
  }
  return out;
}

void printProblem(std::string_view command, std::string_view message) {
  // The newline is added after shown(), which would turn it into \x0a.
  const std::string line = "larkspin-kit " + std::string(command) + ": " + shown(message) + "\n";
  std::fputs(line.c_str(), stderr);
}

}  // namespace larkspin::kit
