/*
 * Renders one track offline through an engine made for that call and lets every rendered chunk
 * pass the loudness meter, the clip counter and the tail ring in one go. The findings gather in
 * one TrackLoudness whose outcome starts as NoMeasure, so an early return reports a failed measure
 * unless a more exact outcome was set first. The questions about how the track ended and how loud
 * it was come after the rendering, since they need its final state.
 */
#include "music/TrackLoudness.h"

#include <ebur128.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/SoundEngine.h"
#include "engine/TrackRender.h"
#include "vfs/Utf8Path.h"

namespace larkspin::kit {
namespace {

// A sample this close to full scale is one the 16-bit output clips (or a
// file already clipped when it was made: its peaks sit flat at the top).
constexpr float kFullScale = 32767.0f / 32768.0f;
// "Still sounding": a peak above -60 dBFS in the last 20 ms.
constexpr float kSoundingPeak = 0.001f;
// 44100 / 50 = 882 frames, which is 20 ms.
constexpr std::size_t kTailFrames = kMeasureRate / 50;

struct MeterDeleter {
  // ebur128_destroy wants the address of the pointer and nulls it; the by-value parameter serves
  // for that.
  void operator()(ebur128_state* state) const noexcept { ebur128_destroy(&state); }
};
using Meter = std::unique_ptr<ebur128_state, MeterDeleter>;

// The peak of the last kTailFrames frames that went by.
class TailPeak {
 public:
  // Takes interleaved stereo and keeps the louder channel of each frame in a ring, so frame 883
  // overwrites frame 1. Slots not yet written hold 0 and count as silence.
  void add(std::span<const float> frames) {
    for (std::size_t i = 0; i + 1 < frames.size(); i += 2) {
      peaks_[next_] = std::max(std::fabs(frames[i]), std::fabs(frames[i + 1]));
      next_ = (next_ + 1) % peaks_.size();
    }
  }
  [[nodiscard]] float peak() const { return *std::max_element(peaks_.begin(), peaks_.end()); }

 private:
  std::array<float, kTailFrames> peaks_{};
  std::size_t next_ = 0;
};

// Full scale 1.0 gives 0 dB, 0.5 about -6 dB; zero has no logarithm and becomes minus infinity.
[[nodiscard]] double toDecibels(double linear) { return linear > 0.0 ? 20.0 * std::log10(linear) : -HUGE_VAL; }

// Why a file that the engine will not open does not play.
[[nodiscard]] TrackOutcome whyNotOpened(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return TrackOutcome::Missing;
  // A folder can exist and even open as a stream on some systems, hence the test for a regular
  // file.
  if (!std::filesystem::is_regular_file(file, error) || !std::ifstream(file, std::ios::binary)) {
    return TrackOutcome::Unreadable;
  }
  return TrackOutcome::NotMusic;
}

}  // namespace

const char* describeOutcome(TrackOutcome outcome) {
  switch (outcome) {
    case TrackOutcome::Measured:
      return "plays";
    case TrackOutcome::Missing:
      return "no such file";
    case TrackOutcome::Unreadable:
      return "cannot be read";
    case TrackOutcome::NotMusic:
      return "neither a stream nor a module this player can play";
    case TrackOutcome::Silent:
      return "it loads but holds nothing to hear; the player passes it over";
    case TrackOutcome::NoMeasure:
      return "it could not be measured (out of memory)";
  }
  return "?";
}

TrackLoudness measureTrackLoudness(const std::string& path) {
  TrackLoudness result;
  const std::unique_ptr<engine::SoundEngine> engine = engine::SoundEngine::offline();
  if (!engine->init(1, kMeasureRate)) return result;
  const std::optional<engine::OpenedTrack> track = engine::openTrack(*engine, path);
  if (!track) {
    result.outcome = whyNotOpened(pathFromUtf8(path));
    return result;
  }
  result.kind = track->kind;
  result.length = track->length;
  result.lengthSeconds = engine->playTime(track->handle).length;

  const Meter meter(ebur128_init(2, kMeasureRate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK));
  if (!meter) return result;
  TailPeak tail;
  std::uint64_t frames = 0;
  bool fed = true;
  // 900 s at 44100 Hz: 39,690,000 frames.
  const auto limit = static_cast<std::uint64_t>(kMeasureLimitSeconds * kMeasureRate);
  const std::uint64_t played = engine::renderChannel(*engine, track->handle, limit, [&](std::span<const float> chunk) {
    fed = ebur128_add_frames_float(meter.get(), chunk.data(), chunk.size() / 2) == EBUR128_SUCCESS;
    for (std::size_t i = 0; i < chunk.size(); ++i) {
      if (std::fabs(chunk[i]) < kFullScale) continue;
      // Each channel's sample counts, but only the first sets the time. `frames` still holds the
      // chunk's start here: with 44100 frames gone by, sample 5 is frame 44102.
      if (result.clippedSamples++ == 0) result.firstClipSeconds = static_cast<double>(frames + i / 2) / kMeasureRate;
    }
    tail.add(chunk);
    frames += chunk.size() / 2;
    return fed;
  });
  if (!fed) return result;
  if (!engine->producedSound(track->handle)) {
    result.outcome = TrackOutcome::Silent;
    return result;
  }
  result.playedSeconds = static_cast<double>(played) / kMeasureRate;
  // Reaching the limit is not enough: a track that ends exactly there has stopped playing and is
  // not bounded.
  result.bounded = played >= limit && engine->isActive(track->handle) == kChannelPlaying;
  result.soundingAtEnd = tail.peak() > kSoundingPeak;
  double peak = 0.0;
  for (unsigned channel = 0; channel < 2; ++channel) {
    double channelPeak = 0.0;
    if (ebur128_true_peak(meter.get(), channel, &channelPeak) == EBUR128_SUCCESS) peak = std::max(peak, channelPeak);
  }
  result.truePeakDbtp = toDecibels(peak);
  if (ebur128_loudness_global(meter.get(), &result.integratedLufs) != EBUR128_SUCCESS) return result;
  // Set last, so Measured implies that the loudness was obtained.
  result.outcome = TrackOutcome::Measured;
  return result;
}

}  // namespace larkspin::kit
