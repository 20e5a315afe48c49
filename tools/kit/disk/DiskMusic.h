// The music of a disk: the tracks the player would play in the maker's
// folder, in that order (the folder's M3U list when it has one), copied
// below the disk's music/ folder and listed in the disk's own M3U list,
// which is what the player finds beside itself.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace larkspin::kit {

struct DiskTrack {
  std::filesystem::path source;
  std::string diskPath;  // relative to the disk folder, '/' separated: "music/..."
  std::string title;
  std::optional<float> gainDb = std::nullopt;  // the loudness gain its playlist entry stores
};

struct DiskMusic {
  std::vector<DiskTrack> tracks;  // in play order; a file listed twice is copied once
  bool fromPlaylist = false;      // the order is that of the folder's M3U list
};

// The tracks of `folder` as the player lists them. A track keeps its path
// below the folder (a playlist's entry outside the folder, absolute or
// through "..", goes to music/ under its own name, numbered when that name
// is taken). Nothing, with one line, when the folder is none, holds no
// music, or its playlist names a file that is not there.
[[nodiscard]] std::optional<DiskMusic> planDiskMusic(const std::filesystem::path& folder, std::string& problem);

// Copies every track under `disk`; false, with one line, when one cannot be.
[[nodiscard]] bool copyDiskMusic(const DiskMusic& music, const std::filesystem::path& disk, std::string& problem);

// The disk's playlist: "#EXTM3U", then "#EXTINF:-1,TITLE" and the path of
// each track, lines ended by CR LF so that it reads anywhere; a track with a
// gain gets its gain line (playlist/GainLine.h) above its #EXTINF line.
[[nodiscard]] std::string diskPlaylist(const DiskMusic& music);

}  // namespace larkspin::kit
