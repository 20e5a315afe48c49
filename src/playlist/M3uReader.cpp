#include "playlist/M3uReader.h"

#include "playlist/GainLine.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace larkspin {
namespace {

constexpr std::string_view kInfoTag = "#EXTINF:";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

[[nodiscard]] bool isScanSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

[[nodiscard]] bool isDigit(char c) { return c >= '0' && c <= '9'; }

// True when `text` starts the way "%d" accepts: optional white space, an
// optional sign, then at least one digit.
[[nodiscard]] bool startsWithInteger(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && isScanSpace(text[at])) ++at;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  return at < text.size() && isDigit(text[at]);
}

[[nodiscard]] bool isBlankOrEmpty(std::string_view text) {
  for (char c : text)
    if (!isScanSpace(c)) return false;
  return true;
}

[[nodiscard]] std::string_view afterLastSeparator(std::string_view path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

class LineProcessor {
 public:
  explicit LineProcessor(std::vector<M3uEntry>& entries) : entries_(entries) {}

  void process(const std::string& line) {
    if (isGainLine(line)) {
      pendingGain_ = readGainLine(line);
    } else if (const size_t tag = line.find(kInfoTag); tag != std::string::npos) {
      takeInfo(std::string_view(line).substr(tag + kInfoTag.size()));
    } else if (line.starts_with('#')) {
      // The header, other directives and comments keep the pending title.
    } else if (line.empty()) {
      clearPending();
    } else if (line.find('\0') != std::string::npos) {
      clearPending();  // no file is named so; its title and gain go with it
    } else {
      std::string title = pendingTitle_.empty() ? std::string(afterLastSeparator(line)) : pendingTitle_;
      entries_.push_back(M3uEntry{line, std::move(title), pendingGain_});
      clearPending();
    }
  }

 private:
  // The duration is checked for its form only; its value is never used.
  void takeInfo(std::string_view rest) {
    if (!isBlankOrEmpty(rest) && !startsWithInteger(rest)) return;
    const size_t comma = rest.find(',');
    pendingTitle_ = std::string(comma == std::string_view::npos ? rest : rest.substr(comma + 1));
  }

  void clearPending() {
    pendingTitle_.clear();
    pendingGain_.reset();
  }

  std::vector<M3uEntry>& entries_;
  std::string pendingTitle_;
  std::optional<float> pendingGain_;
};

}  // namespace

void readM3u(std::vector<M3uEntry>& entries, std::span<const std::byte> data) {
  LineProcessor processor(entries);
  std::string line;
  size_t at = 0;
  const std::string_view start(reinterpret_cast<const char*>(data.data()), std::min(data.size(), kByteOrderMark.size()));
  if (start == kByteOrderMark) at = kByteOrderMark.size();
  while (at < data.size()) {
    const char c = static_cast<char>(data[at]);
    if (c == '\n') {
      processor.process(line);
      line.clear();
      while (at < data.size() && static_cast<char>(data[at]) == '\n') ++at;
      continue;
    }
    if (c != '\r') line.push_back(c);
    ++at;
  }
  // A last line without its line feed is dropped.
}

}  // namespace larkspin
