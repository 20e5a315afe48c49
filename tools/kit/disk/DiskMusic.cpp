/*
 * Plans which tracks of a music folder go on a disk, then copies them and builds their playlist.
 * planDiskMusic takes the play order from TrackDiscovery, lets examine resolve and judge each
 * entry, and has DiskPlaces give each accepted file its path on the disk; it writes nothing.
 * copyDiskMusic and diskPlaylist both go by those paths, so the playlist names the files that were
 * copied. The gains stay empty here, and a caller that wants them in the playlist sets them before
 * diskPlaylist.
 */
#include "disk/DiskMusic.h"

#include "RegularFile.h"
#include "playlist/FolderListing.h"
#include "playlist/GainLine.h"
#include "playlist/TrackDiscovery.h"
#include "vfs/VirtualFileSystem.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

namespace larkspin::kit {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMusicFolder = "music/";

// A track's path below the folder as written, or nothing when it leads
// outside (absolute, or up through "..").
[[nodiscard]] std::optional<std::string> pathBelow(const std::string& trackPath) {
  const fs::path path(trackPath);
  if (path.is_absolute()) return std::nullopt;
  // Purely textual, no file is looked at: "a/../b.mp3" becomes "b.mp3" and passes, while
  // "a/../../b.mp3" becomes "../b.mp3" and is refused.
  const fs::path normal = path.lexically_normal();
  if (normal.empty() || *normal.begin() == "..") return std::nullopt;
  return normal.generic_string();
}

// Compares whole path components, so /musical/a.mp3 is not inside /music. The folder itself does
// not count as inside. Both paths must be canonical, or a link or ".." could give a wrong answer.
[[nodiscard]] bool liesInside(const fs::path& path, const fs::path& folder) {
  const auto [inFolder, inPath] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return inFolder == folder.end() && inPath != path.end();
}

// A line of the playlist holds no control character: each becomes `with`.
[[nodiscard]] std::string oneLine(std::string text, char with) {
  // The cast matters where char is signed: the bytes of a UTF-8 letter would be negative there,
  // count as below 0x20 and be replaced.
  std::replace_if(
      text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }, with);
  return text;
}

// Gives each source file one place on the disk.
class DiskPlaces {
 public:
  [[nodiscard]] std::string placeOf(const fs::path& real, const std::string& below) {
    // The key is the resolved path, so a file listed twice, or once directly and once through a
    // link, keeps its first place.
    if (const auto known = bySource_.find(real); known != bySource_.end()) return known->second;
    const std::string name = oneLine(real.filename().string(), '_');
    std::string place = std::string(kMusicFolder) + oneLine(below, '_');
    // Two files can want one place once control characters are replaced: with a_b.mp3 already at
    // music/a_b.mp3, a file whose name has a tab for the underscore becomes music/2-a_b.mp3.
    // Numbered names sit directly in music/, whatever subfolder the track came from, and are
    // tested again until one is free.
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

// What the player lists at `listed`, looked at as a disk would carry it.
struct Examined {
  std::optional<DiskTrack> track;  // to carry; its place and title not yet set
  std::string leftOut;             // else why not
  bool missing = false;            // nothing at all there
};

Examined examine(const fs::path& folder, const fs::path& realFolder, const std::string& listed) {
  const fs::path source = fs::path(listed).is_absolute() ? fs::path(listed) : folder / listed;
  std::error_code error;
  // The link itself is looked at, not its target. A dangling link is therefore left out with a
  // reason, while a path with nothing there at all makes planDiskMusic give up.
  const fs::file_status status = fs::symlink_status(source, error);
  if (status.type() == fs::file_type::not_found) return {std::nullopt, {}, true};
  const fs::path real = fs::canonical(source, error);
  if (error) return {std::nullopt, "a symbolic link that leads nowhere", false};
  // Tested on the resolved path, so a link inside the folder that points elsewhere is caught too.
  // pathBelow then only picks the wording: whether the entry was written as inside or as outside.
  if (!liesInside(real, realFolder)) {
    return {std::nullopt,
            pathBelow(listed) ? "a symbolic link that leads outside the music folder (to " + real.string() + ")"
                              : "outside the music folder: a disk carries only what lies inside it",
            false};
  }
  std::string problem;
  // `real` has no links left in it, so one met here has appeared since it was resolved.
  const std::unique_ptr<RegularFile> file = RegularFile::open(real, Links::Refuse, problem);
  if (!file) {
    const std::string kind = kindOf(real);
    return {std::nullopt, kind == "a regular file" ? "cannot be read, so it would not play" : kind + ", not a music file",
            false};
  }
  if (file->size() == 0) return {std::nullopt, "empty (0 bytes), so it would not play", false};
  return {DiskTrack{real, file->size(), {}, {}}, {}, false};
}

[[nodiscard]] std::string allLeftOut(const fs::path& folder, const std::vector<LeftOutTrack>& leftOut) {
  std::string text = folder.string() + ": no track can go on the disk:";
  for (const LeftOutTrack& track : leftOut) text += " " + track.track + " (" + track.reason + ");";
  // Takes off the last semicolon. The list is never empty here: the playlist had entries and none
  // of them became a track.
  text.pop_back();
  return text;
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::string oneLineTitle(std::string text) { return oneLine(std::move(text), ' '); }

std::optional<DiskMusic> planDiskMusic(const fs::path& folder, std::string& problem) {
  std::error_code error;
  const fs::path realFolder = fs::canonical(folder, error);
  // canonical succeeds for a plain file too, so existing is not enough; folderIdOf has to accept
  // the path as well.
  if (!folderIdOf(folder.string()) || error) {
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
    Examined examined = examine(folder, realFolder, track.path);
    if (examined.missing) {
      problem = folder.string() + ": the playlist names " + track.path + ", which is not there";
      return std::nullopt;
    }
    if (!examined.track) {
      music.leftOut.push_back({track.path, examined.leftOut});
      continue;
    }
    DiskTrack& carried = *examined.track;
    // An absolute entry that lies inside the folder has no path below it as written, so its
    // resolved path is used: /music/a/b.mp3 in /music gives a/b.mp3. examine has made sure that
    // this does not climb out.
    const std::string below =
        pathBelow(track.path).value_or(carried.source.lexically_relative(realFolder).generic_string());
    carried.diskPath = places.placeOf(carried.source, below);
    carried.title = track.title;
    music.tracks.push_back(std::move(carried));
  }
  if (music.tracks.empty()) {
    problem = allLeftOut(folder, music.leftOut);
    return std::nullopt;
  }
  return music;
}

bool copyDiskMusic(const DiskMusic& music, const fs::path& disk, std::string& problem) {
  std::set<std::string> copied;
  for (const DiskTrack& track : music.tracks) {
    // Repeated tracks share one diskPath and are copied once. A second try would fail, because the
    // file is opened as a new one.
    if (!copied.insert(track.diskPath).second) continue;
    const fs::path target = disk / fs::path(track.diskPath);
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    if (error) {
      problem = target.parent_path().string() + ": " + error.message();
      return false;
    }
    // "x": a new file, never one already there.
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(target.string().c_str(), "wbx"));
    // Made before `out` is tested, but called only by streamRegularFile, after that test.
    const auto write = [&](std::span<const std::byte> bytes) {
      if (std::fwrite(bytes.data(), 1, bytes.size(), out.get()) == bytes.size()) return true;
      problem = target.string() + ": cannot be written";
      return false;
    };
    if (!out) {
      problem = target.string() + ": cannot be written";
      return false;
    }
    if (!streamRegularFile(track.source, track.size, write, problem)) return false;
    // Buffered bytes may fail only now, so both results count. release() hands the file to fclose
    // so that the owner does not close it again; if fflush fails, release() is not reached and the
    // owner closes it.
    if (std::fflush(out.get()) != 0 || std::fclose(out.release()) != 0) {
      problem = target.string() + ": cannot be written";
      return false;
    }
  }
  return true;
}

std::string diskPlaylist(const DiskMusic& music) {
  std::string text = "#EXTM3U\r\n";
  for (const DiskTrack& track : music.tracks) {
    // The gain goes before the #EXTINF line of its track. diskPath needs no cleaning here, since
    // placeOf has already replaced its control characters.
    if (track.gainDb) text += gainLine(*track.gainDb) + "\r\n";
    text += "#EXTINF:-1," + oneLineTitle(track.title) + "\r\n" + track.diskPath + "\r\n";
  }
  return text;
}

}  // namespace larkspin::kit
