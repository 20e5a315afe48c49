#include "playlist/FileKind.h"

#include <array>
#include <string>

namespace larkspin {
namespace {

constexpr std::array<std::string_view, 7> kMusicExtensions = {".mp3", ".wav", ".ogg", ".xm", ".it", ".s3m", ".mod"};
// ".m3u8" is the same list, written in UTF-8 (which we read byte for byte).
constexpr std::array<std::string_view, 2> kPlaylistExtensions = {".m3u", ".m3u8"};

// Position of the extension's '.', or npos when the name has none.
[[nodiscard]] size_t extensionStart(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot == 0 ? std::string_view::npos : dot;
}

[[nodiscard]] std::string lowerAscii(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lowered;
}

}  // namespace

FileKind fileKindOf(std::string_view name) {
  const size_t dot = extensionStart(name);
  if (dot == std::string_view::npos) return FileKind::Unknown;
  const std::string extension = lowerAscii(name.substr(dot));
  for (std::string_view playlist : kPlaylistExtensions)
    if (extension == playlist) return FileKind::M3u;
  for (std::string_view music : kMusicExtensions)
    if (extension == music) return FileKind::Music;
  return FileKind::Unknown;
}

std::string_view titleOf(std::string_view name) {
  const size_t dot = extensionStart(name);
  return dot == std::string_view::npos ? name : name.substr(0, dot);
}

}  // namespace larkspin
