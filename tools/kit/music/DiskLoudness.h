// Even loudness for a disk: every track measured as the player renders it
// (TrackLoudness.h) and given the gain that brings it to one target
// loudness, lowered where needed so that its true peak stays at or below
// kTruePeakCeilingDbtp. larkspin-kit disk stores the gains in the disk's
// playlist (playlist/GainLine.h); the player applies them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "music/TrackLoudness.h"

namespace larkspin::kit {

// -16 LUFS: the loudness streaming services play music at, loud enough for
// a laptop's speakers while leaving room for the peaks of dynamic music.
inline constexpr double kDefaultLoudnessLufs = -16.0;
inline constexpr double kTruePeakCeilingDbtp = -1.0;
// The targets --loudness accepts.
inline constexpr double kQuietestTargetLufs = -40.0;
inline constexpr double kLoudestTargetLufs = -5.0;

// What --loudness asks for: a target loudness in LUFS, or none ("off").
struct LoudnessChoice {
  std::optional<double> targetLufs = kDefaultLoudnessLufs;
};

// The value of --loudness: "off", or a number of LUFS (-16, -14.5) within
// kQuietestTargetLufs..kLoudestTargetLufs. Nothing, with a problem line,
// for anything else. No value (the option not given) is the default.
[[nodiscard]] std::optional<LoudnessChoice> parseLoudnessChoice(std::optional<std::string_view> value,
                                                                std::string& problem);

// The gain in dB that brings `track` to `targetLufs`, lowered so that its
// true peak stays at or below kTruePeakCeilingDbtp, within the engine's
// range, rounded down to a hundredth of a decibel (so the peak stays under
// the ceiling as written). Nothing for a track the player cannot play or
// too quiet to measure: it plays at unity.
[[nodiscard]] std::optional<float> evenLoudnessGain(const TrackLoudness& track, double targetLufs);

// The gain of each of `files` (as the engine opens them), in order: every
// file measured, a worker per core, with "COMMAND: N of M tracks measured"
// on stderr while it takes long. All none when the choice is "off".
[[nodiscard]] std::vector<std::optional<float>> measureDiskGains(const std::vector<std::string>& files,
                                                                 const LoudnessChoice& choice,
                                                                 const std::string& command);

}  // namespace larkspin::kit
