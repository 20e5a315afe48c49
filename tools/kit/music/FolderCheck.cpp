/*
 * Checks a music folder and gathers notes on its tracks and on the folder as a whole.
 * collectTracks() asks the player's own discovery for the list, then all tracks are measured in
 * one go and the note functions compare entries, names, loudness and files. They share one
 * FolderCheck, in which a track's index ties it to its measurement and, plus 1, is the number that
 * notes use. The steps depend on their order: loudness must be filled in before the notes that
 * read it, and the counting of errors and warnings comes last.
 */
#include "music/FolderCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "music/MeasureTracks.h"
#include "music/TrackNames.h"
#include "playlist/FolderListing.h"
#include "playlist/ListedPath.h"
#include "playlist/TrackDiscovery.h"
#include "vfs/Utf8Path.h"
#include "vfs/VirtualFileSystem.h"

namespace larkspin::kit {
namespace {

namespace fs = std::filesystem;
using Level = CheckNote::Level;

// Turns a track's path, relative to root, into one that can be opened from the current folder:
// "a.ogg" in "disk" or "disk/" becomes "disk/a.ogg". Absolute paths stay as they are, and so do
// paths under an empty root or ".", where the prefix would change nothing.
[[nodiscard]] std::string onDisk(const std::string& root, const std::string& path) {
  if (path.starts_with('/') || fs::path(path).is_absolute() || root.empty() || root == ".") return path;
  return root.back() == '/' ? root + path : root + '/' + path;
}

// The pattern must hold exactly one conversion, for a double. Text beyond 63 characters is cut
// off.
[[nodiscard]] std::string format(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// m:ss.s
[[nodiscard]] std::string clock(double seconds) {
  const auto minutes = static_cast<long>(seconds / 60.0);
  char text[32];
  // The width of 4 counts the point and the decimal, so 65 seconds give 1:05.0 and not 1:5.0.
  std::snprintf(text, sizeof text, "%ld:%04.1f", minutes, seconds - 60.0 * static_cast<double>(minutes));
  return text;
}

// Judges the path as text, without looking at the disk, so it also works for files that are not
// there.
[[nodiscard]] bool leadsOutside(const std::string& written) {
  std::string slashed = written;
  // Playlists written on Windows use backslashes, which other systems would take for part of a
  // name.
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  const fs::path path(slashed);
  if (path.is_absolute() || slashed.starts_with('/')) return true;
  // Folding the dots first finds a path that climbs out late: "a/../../b.ogg" becomes "../b.ogg"
  // and counts as outside, while "a/../b.ogg" becomes "b.ogg" and does not.
  const fs::path normal = path.lexically_normal();
  return !normal.empty() && *normal.begin() == "..";
}

// Compares two files in blocks of 64 KiB, so long recordings are not held in memory whole. A file
// that cannot be opened equals nothing.
[[nodiscard]] bool sameBytes(const fs::path& a, const fs::path& b) {
  std::ifstream first(a, std::ios::binary);
  std::ifstream second(b, std::ios::binary);
  if (!first || !second) return false;
  std::vector<char> x(1 << 16);
  std::vector<char> y(1 << 16);
  while (first && second) {
    first.read(x.data(), static_cast<std::streamsize>(x.size()));
    second.read(y.data(), static_cast<std::streamsize>(y.size()));
    // The last block is usually shorter, so the counts are compared first and then just the bytes
    // that were read.
    if (first.gcount() != second.gcount() || !std::equal(x.begin(), x.begin() + first.gcount(), y.begin()))
      return false;
  }
  // A read that meets the end of the file ends the loop. Files of equal length get there in the
  // same round; if one stream is still good, the other stopped early.
  return !first && !second;
}

// The tracks the player would play, each with the entry that named it.
void collectTracks(const std::string& root, FolderCheck& check) {
  VirtualFileSystem fileSystem;
  Playlist playlist;
  std::vector<M3uEntry> entries;
  bool m3uFound = false;
  // Discovery keeps to the arguments given here: buildPlaylist() fills playlist, entries and
  // m3uFound, which are therefore read after it.
  TrackDiscovery discovery(fileSystem, playlist, entries, m3uFound, root);
  discovery.buildPlaylist();
  check.playlistFile = discovery.playlistFile();
  if (!m3uFound) {
    // A scanned track has no entry behind it, so its written path stays empty. checkEntry() and
    // noteMeasure() tell the two cases apart by that.
    for (const Track& track : playlist) check.tracks.push_back({track, {}, {}, {}});
    return;
  }
  // The same rule as the player's list: an entry whose path does not fit a
  // Track is left out, every other one is the next Track.
  std::size_t next = 0;
  // entries can be longer than playlist, so next moves on just when an entry gave a track. With
  // entries A, B, C and B too long, C pairs with playlist[1]; using the entry's own index would
  // give the later tracks wrong names.
  for (const M3uEntry& entry : entries) {
    if (next < playlist.size() && makeTrack(resolveListedPath(root, entry.path), entry.title)) {
      check.tracks.push_back({playlist[next++], entry.path, {}, {}});
    } else {
      check.notes.push_back({Level::Warning, "the playlist entry \"" + entry.path.substr(0, 60) +
                                                 "...\" is too long for the player, which leaves it out"});
    }
  }
}

// What the entry as written says against what it finds.
void checkEntry(const std::string& root, CheckedTrack& checked) {
  if (checked.written.empty()) return;
  // Comes before the test for existence, so an entry that leads outside is reported even if the
  // file is found on this machine.
  if (leadsOutside(checked.written)) {
    checked.notes.push_back({Level::Warning, "the playlist names a file outside its folder: \"" + checked.written +
                                                 "\"; other machines will not have it there"});
    return;
  }
  // A missing file gets its error from noteMeasure(); a note on its spelling would add nothing.
  if (!pathExists(onDisk(root, checked.track.path))) return;
  const std::optional<std::string> spelled = spellingOnDisk(root, checked.written);
  if (spelled && *spelled != checked.written) {
    checked.notes.push_back({Level::Warning, "the playlist writes \"" + checked.written + "\" for \"" + *spelled +
                                                 "\": found only with another letter case or separator, which "
                                                 "other players and systems may miss"});
  }
}

// An absolute path lies outside what the disk carries, so its name is not judged.
void noteNames(CheckedTrack& checked) {
  if (fs::path(checked.track.path).is_absolute()) return;
  for (std::string& problem : nameProblems(checked.track.path))
    checked.notes.push_back({Level::Warning, std::move(problem)});
}

// Turns one measurement into notes, which appear beneath the track in the order they are added
// here. Needs checked.loudness to be set.
void noteMeasure(CheckedTrack& checked) {
  const TrackLoudness& loudness = checked.loudness;
  if (!checked.plays()) {
    const bool named = !checked.written.empty() && loudness.outcome == TrackOutcome::Missing;
    checked.notes.push_back({Level::Error, named ? "the playlist names \"" + checked.written + "\", which is not there"
                                                 : std::string("does not load: ") + describeOutcome(loudness.outcome)});
    // A track that did not load has no meaningful figures, so the tests below must not see it.
    return;
  }
  if (loudness.loops())
    checked.notes.push_back({Level::Warning, "loops: it starts over at " + clock(loudness.playedSeconds) +
                                                 " while it still sounds; the player stops it there, cut off"});
  if (loudness.bounded)
    checked.notes.push_back({Level::Warning, "plays longer than 15 minutes: measured over its first 15"});
  if (loudness.playedSeconds < kShortestTrackSeconds)
    checked.notes.push_back(
        {Level::Warning, "short: it ends after " + format("%.1f", loudness.playedSeconds) + " seconds"});
  if (loudness.clippedSamples > 0) {
    const std::string clips = std::to_string(loudness.clippedSamples) + " samples at full scale, the first at " +
                              clock(loudness.firstClipSeconds);
    // A gain that takes the true peak under full scale takes them there too.
    if (const std::optional<float> gain = checked.track.gainDb; gain && loudness.truePeakDbtp + *gain < 0.0) {
      checked.notes.push_back({Level::Info, "at unity it clips (" + clips + "); its gain keeps it under full scale"});
    } else {
      checked.notes.push_back({Level::Warning, "clips: " + clips});
    }
  }
  if (!std::isfinite(loudness.integratedLufs))
    checked.notes.push_back({Level::Warning, "too quiet to measure: below -70 LUFS"});
  // Without a finite loudness there is no heard level to state, so a very quiet track gets the
  // note above but none on its gain.
  if (const std::optional<float> gain = checked.track.gainDb; gain && std::isfinite(loudness.integratedLufs)) {
    const double peak = loudness.truePeakDbtp + *gain;
    checked.notes.push_back({Level::Info, format("gain %+.2f dB from the playlist: heard at ", *gain) +
                                              format("%.1f LUFS, ", checked.heardLufs()) + format("%.1f dBTP", peak)});
    // A track without clipped samples can get this one: a peak of -1 dBTP with a gain of 3 dB
    // reaches +2.
    if (peak > 0.0)
      checked.notes.push_back({Level::Warning, "its gain takes its peaks past full scale; the player holds them down"});
  }
}

// A step in loudness from one playing track to the next.
void noteLoudnessSteps(FolderCheck& check) {
  // Points into check.tracks, which is sound because the loop adds notes to tracks but no tracks
  // to the list.
  const CheckedTrack* before = nullptr;
  std::size_t beforeNumber = 0;
  for (std::size_t i = 0; i < check.tracks.size(); ++i) {
    CheckedTrack& checked = check.tracks[i];
    // Such tracks are passed over and do not become the one before. With -16 LUFS, silence and -10
    // LUFS, track 3 is compared with track 1 and noted as 6 LU louder.
    if (!checked.plays() || !std::isfinite(checked.loudness.integratedLufs)) continue;
    if (before != nullptr) {
      const double step = checked.heardLufs() - before->heardLufs();
      if (std::fabs(step) >= kLoudnessStep)
        checked.notes.push_back({Level::Warning, format("plays %.1f LU ", std::fabs(step)) +
                                                     (step > 0 ? "louder" : "quieter") + " than track " +
                                                     std::to_string(beforeNumber) +
                                                     " before it (larkspin-kit disk evens the loudness out)"});
    }
    before = &checked;
    beforeNumber = i + 1;
  }
}

// Finds a track listed twice and copies under other names. The resolved path settles the first
// case cheaply; bytes are compared just for files of the same size.
void noteDuplicates(const std::string& root, FolderCheck& check) {
  std::map<fs::path, std::size_t> byFile;
  std::vector<std::pair<std::uintmax_t, std::size_t>> bySize;  // size, track index
  for (std::size_t i = 0; i < check.tracks.size(); ++i) {
    CheckedTrack& checked = check.tracks[i];
    std::error_code error;
    const fs::path file = pathFromUtf8(onDisk(root, checked.track.path));
    // Resolves links and dots, so two ways of writing one path meet in a single key. It accepts
    // paths that do not exist, which is why the next line asks for a regular file.
    const fs::path real = fs::weakly_canonical(file, error);
    if (error || !fs::is_regular_file(real, error)) continue;
    // emplace keeps the first index for a path, so a third listing also refers to the first track.
    if (const auto [known, fresh] = byFile.emplace(real, i); !fresh) {
      checked.notes.push_back({Level::Warning, "the same file as track " + std::to_string(known->second + 1)});
      continue;
    }
    const std::uintmax_t size = fs::file_size(real, error);
    for (const auto& [otherSize, other] : bySize) {
      if (otherSize != size || !sameBytes(real, pathFromUtf8(onDisk(root, check.tracks[other].track.path)))) continue;
      checked.notes.push_back({Level::Warning, "a copy of track " + std::to_string(other + 1) + ", byte for byte"});
      // One note is enough. Since bySize is in track order, it names the earliest copy.
      break;
    }
    // A file whose size could not be read is not kept for later comparisons.
    if (!error) bySize.emplace_back(size, i);
  }
}

// Music in the folder that the playlist leaves out, and names only their
// letter case tells apart.
void noteFolder(const std::string& root, FolderCheck& check) {
  const std::vector<std::string> music = musicFilesBelow(root);
  // Without a playlist the tracks come from a scan of the folder, so there is nothing that could
  // have been left out.
  if (!check.playlistFile.empty()) {
    std::set<fs::path> played;
    for (const CheckedTrack& checked : check.tracks) {
      std::error_code error;
      // Resolved like the scanned files below, so that an entry with another spelling of the path
      // still counts as playing that file.
      played.insert(fs::weakly_canonical(pathFromUtf8(onDisk(root, checked.track.path)), error));
    }
    for (const std::string& file : music) {
      std::error_code error;
      if (!played.contains(fs::weakly_canonical(pathFromUtf8(onDisk(root, file)), error)))
        check.notes.push_back({Level::Warning, file + " lies beside the playlist, which leaves it out"});
    }
  }
  // Takes the playlist's paths in addition to the files found, as an entry may differ in letter
  // case from the file it leads to.
  std::vector<std::string> names = music;
  for (const CheckedTrack& checked : check.tracks)
    if (!fs::path(checked.track.path).is_absolute()) names.push_back(checked.track.path);
  for (const std::vector<std::string>& group : caseCollisions(names)) {
    std::string text;
    // The separator is skipped before the first name, giving "A.ogg and a.ogg".
    for (const std::string& name : group) text += (text.empty() ? "" : " and ") + name;
    check.notes.push_back({Level::Warning, text + " differ only in letter case: Windows keeps one of them"});
  }
}

// Adds to the totals and does not reset them, so it must run once for each list. Info notes count
// as neither.
void count(const std::vector<CheckNote>& notes, FolderCheck& check) {
  for (const CheckNote& note : notes) {
    if (note.level == Level::Error) ++check.errors;
    if (note.level == Level::Warning) ++check.warnings;
  }
}

}  // namespace

// The entry point: returns the tracks in the player's order with their notes and totals. progress
// may be empty; otherwise it gets the number of tracks done and the total.
FolderCheck checkFolder(const std::string& root, const std::function<void(std::size_t, std::size_t)>& progress) {
  FolderCheck check;
  collectTracks(root, check);
  std::vector<std::string> files;
  // Built in the order of check.tracks, one path for each track, since measured[i] below is
  // matched to its track by index alone.
  for (const CheckedTrack& checked : check.tracks) files.push_back(onDisk(root, checked.track.path));
  const std::size_t total = files.size();
  const std::vector<TrackLoudness> measured = measureTracks(files, [&](std::size_t done) {
    if (progress) progress(done, total);
  });
  for (std::size_t i = 0; i < check.tracks.size(); ++i) {
    CheckedTrack& checked = check.tracks[i];
    checked.loudness = measured[i];
    checkEntry(root, checked);
    noteMeasure(checked);
    noteNames(checked);
  }
  // Runs after the loop because it compares neighbouring tracks, which both need their loudness by
  // then.
  noteLoudnessSteps(check);
  noteDuplicates(root, check);
  noteFolder(root, check);
  // Counting waits until here because the three calls above still add notes, to the tracks as well
  // as to the folder.
  for (const CheckedTrack& checked : check.tracks) count(checked.notes, check);
  count(check.notes, check);
  return check;
}

}  // namespace larkspin::kit
