#include "playlist/Track.h"

namespace larkspin {
namespace {

[[nodiscard]] bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

}  // namespace

std::string fitTrackText(std::string_view text) {
  if (text.size() <= kMaxTrackText) return std::string(text);
  size_t cut = kMaxTrackText;
  // text[cut] is the first byte left out; while it continues a character,
  // that character began inside the kept part and must go too. Names need
  // not be UTF-8, so give up after the longest sequence's three.
  for (int backed = 0; backed < 3 && cut > 0 && isContinuationByte(text[cut]); ++backed) --cut;
  return std::string(text.substr(0, cut));
}

std::optional<Track> makeTrack(std::string_view path, std::string_view title) {
  if (path.size() > kMaxTrackText || path.find('\0') != std::string_view::npos) return std::nullopt;
  Track track;
  track.path = std::string(path);
  track.title = fitTrackText(title);
  return track;
}

}  // namespace larkspin
