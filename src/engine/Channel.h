// Channel: one loaded track — its decoder, play state, loudness gain, volume
// and pan with their slides, end notice and recent output. Not thread-safe
// by itself: the ChannelTable's slot lock serialises the mixer (mixInto)
// and the control side (everything else).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "audio/AudioEngine.h"
#include "engine/History.h"
#include "engine/Ramp.h"
#include "engine/Source.h"
#include "engine/TrackGain.h"

namespace larkspin::engine {

enum class ChannelKind { Stream, Module };
enum class PlayState { Stopped, Playing, Paused };

class Channel {
 public:
  Channel(std::unique_ptr<Source> source, ChannelKind kind, std::uint32_t outRate);
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  struct Mixed {
    std::size_t frames = 0;   // frames this channel contributed
    bool endNotice = false;   // it played out to its end with the notice armed
  };
  // Mixer side: adds this channel's next frames into out (interleaved
  // stereo, at most kBlockFrames frames). No allocation, no lock.
  Mixed mixInto(std::span<float> out) noexcept;

  [[nodiscard]] ChannelKind kind() const noexcept { return kind_; }
  [[nodiscard]] PlayState state() const noexcept { return state_; }
  [[nodiscard]] std::uint64_t length() const noexcept { return source_->length(); }
  [[nodiscard]] std::uint64_t position() const noexcept { return source_->position(); }
  [[nodiscard]] PlayTime playTime() const noexcept { return {source_->lengthSeconds(), source_->positionSeconds()}; }
  [[nodiscard]] bool seek(std::uint64_t pos) noexcept { return source_->seek(pos); }
  // A sample that is not zero came from the decoder since the last restart.
  [[nodiscard]] bool producedSound() const noexcept { return producedSound_; }

  [[nodiscard]] bool play(bool restart) noexcept;
  void stop() noexcept { state_ = PlayState::Stopped; }
  [[nodiscard]] bool pause() noexcept;
  void armEndNotice() noexcept { endArmed_ = true; }

  // Volume 0..100 / pan -100..100 as the seam takes them, already checked.
  void setVolume(std::int32_t volume) noexcept;
  void setPan(std::int32_t pan) noexcept;
  void slideVolume(std::int32_t volume, std::uint32_t ms) noexcept;  // volume may be the fade-out-and-stop value
  void slidePan(std::int32_t pan, std::uint32_t ms) noexcept;
  // The loudness gain in decibels, already checked: at once before the
  // channel plays, over kTrackGainSlideMs while it plays.
  void setTrackGain(float decibels) noexcept;
  static constexpr std::uint32_t kTrackGainSlideMs = 50;

  // The spectrum window of what is heard now: the newest `latency` samples
  // are still queued in the output and skipped.
  void copyHeard(std::span<float, kSpectrumWindow> out, std::uint64_t latency) const noexcept {
    history_.copyWindow(out, latency);
  }

 private:
  [[nodiscard]] std::uint64_t msToFrames(std::uint32_t ms) const noexcept;

  std::unique_ptr<Source> source_;
  ChannelKind kind_ = ChannelKind::Stream;
  std::uint32_t outRate_ = 0;
  PlayState state_ = PlayState::Stopped;
  TrackGain trackGain_;
  Ramp volume_{1.0f};  // linear gain 0..1
  Ramp pan_{0.0f};     // -1 left .. 1 right
  bool stopWhenSilent_ = false;
  bool endArmed_ = false;
  bool producedSound_ = false;
  std::array<float, kBlockFrames * 2> scratch_{};
  History history_;
};

}  // namespace larkspin::engine
