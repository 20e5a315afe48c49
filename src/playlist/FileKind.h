// What the track scan makes of a file, judged by its name's extension.
#pragma once

#include <string_view>

namespace larkspin {

enum class FileKind {
  Unknown,   // passed over
  Music,     // ".mp3", ".wav", ".ogg", ".xm", ".it", ".s3m", ".mod"
  M3u,       // ".m3u" or ".m3u8", a playlist file
};

// The extension is the text from the name's last '.' on, compared after
// lowering ASCII 'A'..'Z'. A name without '.', or whose last '.' is its
// first byte (".mp3", ".profile"), has none and is Unknown.
[[nodiscard]] FileKind fileKindOf(std::string_view name);

// The name without its extension, in the case in which it is listed
// ("my.song.ogg" -> "my.song"); the whole name when it has no extension.
[[nodiscard]] std::string_view titleOf(std::string_view name);

}  // namespace larkspin
