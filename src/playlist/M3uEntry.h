// One entry of an M3U playlist file.
#pragma once

#include <optional>
#include <string>

namespace larkspin {

struct M3uEntry {
  std::string path;                            // the entry line as it stands, carriage returns removed; any length
  std::string title;                           // from the preceding "#EXTINF:" line, else the path's last component
  std::optional<float> gainDb = std::nullopt;  // from a readable gain line above it (GainLine.h); none: unity
};

}  // namespace larkspin
