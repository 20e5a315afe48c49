#include "disk/DiskMusic.h"

#include "playlist/FolderListing.h"
#include "playlist/GainLine.h"
#include "playlist/TrackDiscovery.h"
#include "vfs/VirtualFileSystem.h"

#include <algorithm>
#include <map>
#include <set>

namespace larkspin::kit {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMusicFolder = "music/";

// A track's path below the folder, or nothing when it leads outside.
[[nodiscard]] std::optional<std::string> pathBelow(const std::string& trackPath) {
  const fs::path path(trackPath);
  if (path.is_absolute()) return std::nullopt;
  const fs::path normal = path.lexically_normal();
  if (normal.empty() || *normal.begin() == "..") return std::nullopt;
  return normal.generic_string();
}

// A line of the playlist holds no control character: each becomes `with`.
[[nodiscard]] std::string oneLine(std::string text, char with) {
  std::replace_if(
      text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, with);
  return text;
}

// Gives each source file one place on the disk.
class DiskPlaces {
 public:
  [[nodiscard]] std::string placeOf(const fs::path& source, const std::string& trackPath) {
    std::error_code error;
    const fs::path real = fs::weakly_canonical(source, error);
    if (const auto known = bySource_.find(real); known != bySource_.end()) return known->second;
    const std::string name = oneLine(source.filename().string(), '_');
    std::string place = std::string(kMusicFolder) + oneLine(pathBelow(trackPath).value_or(name), '_');
    for (int number = 2; taken_.contains(place); ++number) {
      place = std::string(kMusicFolder) + std::to_string(number) + "-" + name;
    }
    taken_.insert(place);
    bySource_[real] = place;
    return place;
  }

 private:
  std::map<fs::path, std::string> bySource_;
  std::set<std::string> taken_;
};

}  // namespace

std::optional<DiskMusic> planDiskMusic(const fs::path& folder, std::string& problem) {
  if (!folderIdOf(folder.string())) {
    problem = folder.string() + ": not a folder";
    return std::nullopt;
  }
  VirtualFileSystem files;
  Playlist playlist;
  std::vector<M3uEntry> entries;
  bool fromPlaylist = false;
  TrackDiscovery(files, playlist, entries, fromPlaylist, folder.string()).buildPlaylist();
  if (playlist.empty()) {
    problem = folder.string() +
              (fromPlaylist ? ": its playlist names no track" : ": no music in it (.mp3 .wav .ogg .xm .it .s3m .mod)");
    return std::nullopt;
  }
  DiskMusic music;
  music.fromPlaylist = fromPlaylist;
  DiskPlaces places;
  for (const Track& track : playlist) {
    const fs::path source = fs::path(track.path).is_absolute() ? fs::path(track.path) : folder / track.path;
    std::error_code error;
    if (!fs::is_regular_file(source, error)) {
      problem = folder.string() + ": the playlist names " + track.path + ", which is not there";
      return std::nullopt;
    }
    music.tracks.push_back({source, places.placeOf(source, track.path), track.title});
  }
  return music;
}

bool copyDiskMusic(const DiskMusic& music, const fs::path& disk, std::string& problem) {
  std::set<std::string> copied;
  for (const DiskTrack& track : music.tracks) {
    if (!copied.insert(track.diskPath).second) continue;
    const fs::path target = disk / fs::path(track.diskPath);
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    if (!error) fs::copy_file(track.source, target, fs::copy_options::overwrite_existing, error);
    if (error) {
      problem = track.source.string() + ": " + error.message();
      return false;
    }
  }
  return true;
}

std::string diskPlaylist(const DiskMusic& music) {
  std::string text = "#EXTM3U\r\n";
  for (const DiskTrack& track : music.tracks) {
    if (track.gainDb) text += gainLine(*track.gainDb) + "\r\n";
    text += "#EXTINF:-1," + oneLine(track.title, ' ') + "\r\n" + track.diskPath + "\r\n";
  }
  return text;
}

}  // namespace larkspin::kit
