// The music of a disk: the tracks the player would play in the maker's
// folder, in that order (the folder's M3U list when it has one), copied
// below the disk's music/ folder and listed in the disk's own M3U list,
// which is what the player finds beside itself.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace larkspin::kit {

struct DiskTrack {
  std::filesystem::path source;  // the file itself: inside the music folder, links resolved
  uint64_t size = 0;             // as it was when the plan was made
  std::string diskPath;          // relative to the disk folder, '/' separated: "music/..."
  std::string title;
  std::optional<float> gainDb = std::nullopt;  // the loudness gain its playlist entry stores
};

// A track the player lists in the maker's folder that the disk does not
// carry, and why.
struct LeftOutTrack {
  std::string track;  // as the player lists it: relative to the folder, or the playlist's entry
  std::string reason;
};

struct DiskMusic {
  std::vector<DiskTrack> tracks;  // in play order; a file listed twice is copied once
  std::vector<LeftOutTrack> leftOut;
  bool fromPlaylist = false;  // the order is that of the folder's M3U list
};

// The tracks of `folder` as the player lists them. A disk is made to be
// handed out, so it carries only regular files that lie inside the folder
// once every symbolic link is resolved; everything else the player lists
// is left out and named with the reason: a playlist entry or a link that
// leads outside, a named pipe or other special file, an empty file or one
// that cannot be read (neither would play). A track keeps its path below
// the folder. Nothing, with one line, when the folder is none, holds no
// music, its playlist names a file that is not there, or every track is
// left out.
[[nodiscard]] std::optional<DiskMusic> planDiskMusic(const std::filesystem::path& folder, std::string& problem);

// Copies every track under `disk`, none through a link; false, with one
// line, when one cannot be copied or has changed since the plan.
[[nodiscard]] bool copyDiskMusic(const DiskMusic& music, const std::filesystem::path& disk, std::string& problem);

// The disk's playlist: "#EXTM3U", then "#EXTINF:-1,TITLE" and the path of
// each track, lines ended by CR LF so that it reads anywhere; a track with a
// gain gets its gain line (playlist/GainLine.h) above its #EXTINF line.
[[nodiscard]] std::string diskPlaylist(const DiskMusic& music);

// A title or name as one line of text: each control character becomes a
// space.
[[nodiscard]] std::string oneLineTitle(std::string text);

}  // namespace larkspin::kit
