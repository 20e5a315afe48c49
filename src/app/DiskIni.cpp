/*
 * Sorts ini text line by line into settings, credits and problems. parseDiskIni() cuts the lines
 * and hands each to readLine() until one opens the credits; once ini.credits is set, the remaining
 * lines go there instead. A problem does not stop the reading, and repeated keys all stay in the
 * list.
 */
#include "app/DiskIni.h"

#include <algorithm>
#include <cctype>

namespace larkspin {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t";

[[nodiscard]] std::string_view trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  // For "  a b " first is 2 and the last non-blank is 4, so 3 characters remain.
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

[[nodiscard]] std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  return out;
}

[[nodiscard]] bool isKey(std::string_view key) {
  return !key.empty() && std::all_of(key.begin(), key.end(),
                                     [](unsigned char c) { return std::isalnum(c) != 0 || c == '-' || c == '_'; });
}

// The text in single quotes, for a problem's message.
[[nodiscard]] std::string quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '\'';
  out.append(text);
  out += '\'';
  return out;
}

// One line outside [credits]: a comment, a section or a setting, else a problem.
void readLine(std::string_view line, int number, DiskIni& ini) {
  const std::string_view text = trimmed(line);
  if (text.empty() || text.front() == '#' || text.front() == ';') return;
  if (text.front() == '[') {
    if (lowered(text) == "[credits]") {
      // Set but still empty: this alone switches the caller's loop to credits, so later section
      // headings are kept as text.
      ini.credits.emplace();
    } else {
      ini.problems.push_back({number, quoted(text) + " is not a section (the one section is [credits])"});
    }
    return;
  }
  const size_t equals = text.find('=');
  const std::string_view key = trimmed(text.substr(0, equals == std::string_view::npos ? 0 : equals));
  if (equals == std::string_view::npos || !isKey(key)) {
    ini.problems.push_back({number, quoted(text) + " is not a 'key = value' line"});
    return;
  }
  // Only the first '=' splits, so "web = a=b" gives the value "a=b"; an empty value is accepted.
  ini.settings.push_back({lowered(key), std::string(trimmed(text.substr(equals + 1))), number});
}

}  // namespace

const IniSetting* DiskIni::find(std::string_view key) const {
  // Keys are compared exactly, so a `key` with capitals finds nothing. The result points into
  // `settings` and must not be used after that vector grows.
  const auto found =
      std::find_if(settings.rbegin(), settings.rend(), [&](const IniSetting& setting) { return setting.key == key; });
  return found == settings.rend() ? nullptr : &*found;
}

DiskIni parseDiskIni(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  DiskIni ini;
  int number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack a newline: npos then takes all the rest and empties the text, which
    // ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (ini.credits) {
      ini.credits->emplace_back(line);
    } else {
      readLine(line, number, ini);
    }
  }
  return ini;
}

}  // namespace larkspin
