// Feeds arbitrary bytes to the M3U reader and checks what it promises:
// entries carry no line breaks, there are no more entries than lines, and a
// stored gain is always one the engine takes.
#include "audio/AudioEngine.h"
#include "playlist/M3uReader.h"
#include "playlist/Track.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto bytes = std::as_bytes(std::span(data, size));
  std::vector<larkspin::M3uEntry> entries;
  larkspin::readM3u(entries, bytes);

  const auto lineFeeds = static_cast<size_t>(std::count(data, data + size, uint8_t{'\n'}));
  if (entries.size() > lineFeeds) std::abort();
  for (const larkspin::M3uEntry& entry : entries) {
    if (entry.path.empty() || entry.path.find_first_of("\r\n") != std::string::npos) std::abort();
    if (entry.title.find_first_of("\r\n") != std::string::npos) std::abort();
    if (entry.gainDb && !(*entry.gainDb >= larkspin::kMinTrackGainDb && *entry.gainDb <= larkspin::kMaxTrackGainDb)) {
      std::abort();
    }
    const std::optional<larkspin::Track> track = larkspin::makeTrack(entry.path, entry.title);
    if (track && (track->path.size() > larkspin::kMaxTrackText || track->title.size() > larkspin::kMaxTrackText)) {
      std::abort();
    }
  }
  return 0;
}
