/*
 * Converts between a playlist's gain line and a float in decibels. Reading peels the line from the
 * outside in (tag, blanks, unit, blanks), checks the form of what is left and only then lets
 * from_chars convert it; a failure at any step gives nothing. Writing clamps to the same range
 * that reading enforces.
 */
#include "playlist/GainLine.h"

#include "audio/AudioEngine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace larkspin {
namespace {

[[nodiscard]] bool isBlank(char c) { return c == ' ' || c == '\t'; }

[[nodiscard]] std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

[[nodiscard]] bool isDecibelUnit(std::string_view text) {
  return text.size() == 2 && (text[0] == 'd' || text[0] == 'D') && (text[1] == 'b' || text[1] == 'B');
}

// Only what the disk writes and a person would type: no exponents, no
// "inf" or "nan", which from_chars would take.
[[nodiscard]] bool isPlainDecimal(std::string_view number) {
  if (!number.empty() && (number.front() == '-' || number.front() == '+')) number.remove_prefix(1);
  bool digits = false;
  bool point = false;
  for (const char c : number) {
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // Demands at least one digit, so "", "+" and "." fail while "5." and ".5" pass.
  return digits;
}

}  // namespace

bool isGainLine(std::string_view line) { return line.starts_with(kGainTag); }

std::optional<float> readGainLine(std::string_view line) {
  if (!isGainLine(line)) return std::nullopt;
  std::string_view rest = trimmed(line.substr(kGainTag.size()));
  // "-3.20 dB" loses its last two characters, then the blank before them, leaving "-3.20";
  // "-3.20dB" gives the same.
  if (rest.size() >= 2 && isDecibelUnit(rest.substr(rest.size() - 2))) rest = trimmed(rest.substr(0, rest.size() - 2));
  if (!isPlainDecimal(rest)) return std::nullopt;
  // from_chars accepts a leading '-' but not '+'. isPlainDecimal has already ensured that `rest`
  // is not empty, which front() needs.
  if (rest.front() == '+') rest.remove_prefix(1);
  float decibels = 0.0f;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), decibels);
  if (error != std::errc() || end != rest.data() + rest.size()) return std::nullopt;
  if (!(decibels >= kMinTrackGainDb && decibels <= kMaxTrackGainDb)) return std::nullopt;
  return decibels;
}

std::string gainLine(float decibels) {
  // NaN compares false with both bounds, so clamping could not bring it into range; it becomes 0
  // dB instead.
  const float fitted = std::isnan(decibels) ? 0.0f : std::clamp(decibels, kMinTrackGainDb, kMaxTrackGainDb);
  char number[32];
  std::snprintf(number, sizeof number, "%+.2f", static_cast<double>(fitted));
  return std::string(kGainTag) + number + " dB";
}

}  // namespace larkspin
