// One track of the player's list, and the list itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace larkspin {

// The longest `path` or `title` a Track holds, in bytes.
inline constexpr size_t kMaxTrackText = 259;

struct Track {
  std::string path;       // relative to the working folder, '/' separated; at most kMaxTrackText bytes
  std::string title;      // what the ticker shows; at most kMaxTrackText bytes
  uint8_t isStream = 0;   // written by each load: 1 opened as a stream (or not at all), 0 a module
  uint64_t length = 0;    // written by each successful load: bytes of a stream, orders of a module
  std::optional<float> gainDb = std::nullopt;  // the loudness gain its playlist stores; none: unity
};

// Ordered, indexed from 0; records are only appended, or all removed at once.
using Playlist = std::vector<Track>;

// `text` cut to at most kMaxTrackText bytes. The cut moves back over UTF-8
// continuation bytes (at most three) so that no multi-byte character is split.
[[nodiscard]] std::string fitTrackText(std::string_view text);

// A Track with isStream and length at 0 and its title fitted; nothing when
// the path does not fit a track whole or holds a NUL byte (a cut path would
// name another file, or none).
[[nodiscard]] std::optional<Track> makeTrack(std::string_view path, std::string_view title);

}  // namespace larkspin
