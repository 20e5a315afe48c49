/*
 * Works out one playback gain for each file of a disk. The choice made by parseLoudnessChoice()
 * goes to measureDiskGains(), which measures all files in one go and passes each result to
 * evenLoudnessGain(). An empty optional means something else at each stage: a refused option
 * value, the choice "off", or a track without a gain.
 */
#include "music/DiskLoudness.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "ProgressLine.h"
#include "audio/AudioEngine.h"
#include "music/MeasureTracks.h"

namespace larkspin::kit {

std::optional<LoudnessChoice> parseLoudnessChoice(std::optional<std::string_view> value, std::string& problem) {
  if (!value) return LoudnessChoice{};
  if (*value == "off") return LoudnessChoice{std::nullopt};
  double lufs = 0.0;
  std::string_view number = *value;
  if (number.starts_with('+')) number.remove_prefix(1);
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), lufs);
  // The negated comparisons also refuse "nan", which from_chars accepts, and the test of end
  // refuses trailing text, as in "-16dB".
  if (error != std::errc() || end != number.data() + number.size() || !(lufs >= kQuietestTargetLufs) ||
      !(lufs <= kLoudestTargetLufs)) {
    problem = "--loudness takes 'off' or a loudness in LUFS from -40 to -5 (the default is -16), not '" +
              std::string(*value) + "'";
    return std::nullopt;
  }
  return LoudnessChoice{lufs};
}

std::optional<float> evenLoudnessGain(const TrackLoudness& track, double targetLufs) {
  if (track.outcome != TrackOutcome::Measured || !std::isfinite(track.integratedLufs)) return std::nullopt;
  double gain = targetLufs - track.integratedLufs;
  // At -20 LUFS with a peak of -3 dBTP, a target of -16 asks for 4 dB, but the ceiling of -1
  // allows 2, so the gain is 2.
  if (std::isfinite(track.truePeakDbtp)) gain = std::min(gain, kTruePeakCeilingDbtp - track.truePeakDbtp);
  gain = std::clamp(gain, double{kMinTrackGainDb}, double{kMaxTrackGainDb});
  // floor goes down for negative gains too: -3.456 becomes -3.46, not -3.45.
  return static_cast<float>(std::floor(gain * 100.0) / 100.0);
}

std::vector<std::optional<float>> measureDiskGains(const std::vector<std::string>& files, const LoudnessChoice& choice,
                                                   const std::string& command) {
  std::vector<std::optional<float>> gains(files.size());
  if (!choice.targetLufs) return gains;
  std::vector<TrackLoudness> measured;
  {
    ProgressLine progress(command, files.size(), "tracks measured");
    measured = measureTracks(files, [&](std::size_t done) { progress.update(done); });
  }
  // Results pair with files by position, so measured has to keep the order of files.
  std::transform(measured.begin(), measured.end(), gains.begin(),
                 [&](const TrackLoudness& track) { return evenLoudnessGain(track, *choice.targetLufs); });
  return gains;
}

}  // namespace larkspin::kit
