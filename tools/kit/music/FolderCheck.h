// What larkspin-kit check finds in a disk's folder: the tracks the player
// would play there, in its order (the same discovery and playlist rules),
// each measured as the player renders it, and what a disk maker should hear
// about before the disk goes out.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "music/TrackLoudness.h"
#include "playlist/Track.h"

namespace larkspin::kit {

struct CheckNote {
  enum class Level {
    Info,     // a fact worth showing (a stored gain)
    Warning,  // plays, but deserves a look
    Error,    // the listener loses a track
  };
  Level level = Level::Warning;
  std::string text;
};

struct CheckedTrack {
  Track track;          // as the player holds it: path relative to the folder, title, stored gain
  std::string written;  // the playlist entry as written; empty for a scanned track
  TrackLoudness loudness;
  std::vector<CheckNote> notes;

  // The loudness heard: the measured one with the stored gain.
  [[nodiscard]] double heardLufs() const { return loudness.integratedLufs + track.gainDb.value_or(0.0f); }
  [[nodiscard]] bool plays() const { return loudness.outcome == TrackOutcome::Measured; }
};

struct FolderCheck {
  std::string playlistFile;  // the playlist the list came from; empty when scanned
  std::vector<CheckedTrack> tracks;
  std::vector<CheckNote> notes;  // about the folder as a whole
  int errors = 0;
  int warnings = 0;
};

// A track that plays this many LU louder or quieter than the one before it
// makes the listener reach for the volume.
inline constexpr double kLoudnessStep = 5.0;
// A track shorter than this is probably not the whole piece.
inline constexpr double kShortestTrackSeconds = 10.0;

// Checks the folder `root` (a folder of music or a disk made by
// larkspin-kit disk). Measuring runs a worker per core; `progress` gets the
// count of tracks measured so far, on this thread.
[[nodiscard]] FolderCheck checkFolder(const std::string& root,
                                      const std::function<void(std::size_t done, std::size_t total)>& progress);

}  // namespace larkspin::kit
