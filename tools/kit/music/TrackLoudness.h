// The loudness of a track as the player plays it: the engine renders the
// whole track offline (a module once through, as the player stops it) and
// libebur128 measures what comes out, per EBU R128: the integrated
// loudness and the true peak. The same rendering tells whether the track
// loads, how long it plays, whether it clips and whether a module is cut
// while it still sounds.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Channel.h"

namespace larkspin::kit {

// The rate the player's output runs at, and so the measuring's.
inline constexpr std::uint32_t kMeasureRate = 44100;
// A track is measured over at most its first 15 minutes.
inline constexpr double kMeasureLimitSeconds = 15.0 * 60.0;

// How a track fared; everything but Measured is a track the player cannot
// play (it passes it over).
enum class TrackOutcome {
  Measured,
  Missing,     // no file there
  Unreadable,  // a file that cannot be opened for reading
  NotMusic,    // neither a stream nor a module the engine plays
  Silent,      // it loads but holds nothing to hear
  NoMeasure,   // the measuring itself failed (out of memory)
};

// Words for an outcome other than Measured: why the track does not play.
[[nodiscard]] const char* describeOutcome(TrackOutcome outcome);

struct TrackLoudness {
  TrackOutcome outcome = TrackOutcome::NoMeasure;
  engine::ChannelKind kind = engine::ChannelKind::Stream;
  std::uint64_t length = 0;          // as the engine reports it: bytes of a stream, orders of a module
  double lengthSeconds = -1.0;       // the engine's playing time of the whole track; negative when unknown
  double playedSeconds = 0.0;        // what the rendering played (bounded by kMeasureLimitSeconds)
  bool bounded = false;              // it still played at the bound
  double integratedLufs = 0.0;       // -infinity when nothing passes the measure's gate
  double truePeakDbtp = 0.0;         // -infinity for digital silence
  std::uint64_t clippedSamples = 0;  // samples at or past full scale
  double firstClipSeconds = -1.0;
  bool soundingAtEnd = false;  // still sounding in its last 20 ms when it stopped by itself

  // A module that starts over by itself while its notes still sound: the
  // player stops it there, so it ends cut off.
  [[nodiscard]] bool loops() const noexcept {
    return outcome == TrackOutcome::Measured && kind == engine::ChannelKind::Module && !bounded && soundingAtEnd;
  }
};

// Measures the file at `path` (as the engine opens it: a name in UTF-8).
// Safe to call from several threads at once: each call has its own engine.
[[nodiscard]] TrackLoudness measureTrackLoudness(const std::string& path);

}  // namespace larkspin::kit
