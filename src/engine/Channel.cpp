/*
 * Renders one channel block by block and changes the state it renders with. mixInto pulls decoded
 * frames through loudness gain, volume and balance, adds them to the shared mix and feeds their
 * mono average to the spectrum's history. The control methods set the play state and ramps that
 * the next block picks up, so callers must serialise the two sides.
 */
#include "engine/Channel.h"

#include <algorithm>

#include "audio/AudioEngine.h"

namespace larkspin::engine {

Channel::Channel(std::unique_ptr<Source> source, ChannelKind kind, std::uint32_t outRate)
    : source_(std::move(source)), kind_(kind), outRate_(outRate), trackGain_(outRate) {}

Channel::Mixed Channel::mixInto(std::span<float> out) noexcept {
  if (state_ != PlayState::Playing) return {};
  std::size_t frames = std::min(out.size() / 2, kBlockFrames);
  // A fade-out stop renders exactly up to the frame where it falls silent.
  if (stopWhenSilent_) frames = static_cast<std::size_t>(std::min<std::uint64_t>(frames, volume_.framesLeft()));
  const std::size_t got = source_->render(std::span(scratch_).first(frames * 2));
  if (!producedSound_)
    producedSound_ = std::any_of(scratch_.begin(), scratch_.begin() + static_cast<std::ptrdiff_t>(got * 2),
                                 [](float sample) { return sample != 0.0f; });
  for (std::size_t i = 0; i < got; ++i) {
    // The loudness gain first: the volume and the spectrum come after it.
    float left = scratch_[2 * i];
    float right = scratch_[2 * i + 1];
    trackGain_.apply(left, right);
    const float gain = volume_.next();
    // Pan 0.5 gives left a factor of 0.5 and right min(1, 1.5) = 1.
    const float pan = pan_.next();
    // Balance: the far side is turned down, the near side stays at unity.
    left = left * gain * std::min(1.0f, 1.0f - pan);
    right = right * gain * std::min(1.0f, 1.0f + pan);
    out[2 * i] += left;
    out[2 * i + 1] += right;
    history_.push(0.5f * (left + right));
  }
  // A short render means the decoder ran out. Since frames was already cut to the fade's
  // remainder, a completed fade doesn't land here and raise the end notice.
  if (got < frames) {
    state_ = PlayState::Stopped;
    stopWhenSilent_ = false;
    const bool notice = endArmed_;
    endArmed_ = false;
    return {got, notice};
  }
  // The end notice stays armed through a fade-out stop, so a later play to the end still reports.
  if (stopWhenSilent_ && volume_.framesLeft() == 0) {
    state_ = PlayState::Stopped;
    stopWhenSilent_ = false;
  }
  return {got, false};
}

bool Channel::play(bool restart) noexcept {
  // A failed rewind leaves the play state and producedSound_ as they were.
  if (restart && !source_->rewind()) return false;
  if (restart) producedSound_ = false;
  state_ = PlayState::Playing;
  return true;
}

bool Channel::pause() noexcept {
  if (state_ != PlayState::Playing) return false;
  state_ = PlayState::Paused;
  return true;
}

std::uint64_t Channel::msToFrames(std::uint32_t ms) const noexcept {
  // Rounds to the nearest frame: 10 ms at 22050 Hz is 220.5, giving 221.
  return (static_cast<std::uint64_t>(ms) * outRate_ + 500) / 1000;
}

void Channel::setVolume(std::int32_t volume) noexcept {
  volume_.set(static_cast<float>(volume) / 100.0f);
  // Cancels a pending fade-out, which would otherwise still stop the channel.
  stopWhenSilent_ = false;
}

void Channel::setPan(std::int32_t pan) noexcept { pan_.set(static_cast<float>(pan) / 100.0f); }

void Channel::slideVolume(std::int32_t volume, std::uint32_t ms) noexcept {
  const bool fadeOut = volume == kFadeOutAndStop;
  const std::uint64_t frames = msToFrames(ms);
  volume_.slideTo(fadeOut ? 0.0f : static_cast<float>(volume) / 100.0f, frames);
  stopWhenSilent_ = fadeOut && frames > 0;
  // A zero-length fade stops here, even from pause, leaving no stop pending for mixInto.
  if (fadeOut && frames == 0) state_ = PlayState::Stopped;
}

void Channel::setTrackGain(float decibels) noexcept {
  trackGain_.setDecibels(decibels, state_ == PlayState::Playing ? msToFrames(kTrackGainSlideMs) : 0);
}

void Channel::slidePan(std::int32_t pan, std::uint32_t ms) noexcept {
  pan_.slideTo(static_cast<float>(pan) / 100.0f, msToFrames(ms));
}

}  // namespace larkspin::engine
