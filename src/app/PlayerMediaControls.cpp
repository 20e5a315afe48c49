#include "app/PlayerMediaControls.h"

#include <algorithm>

namespace larkspin {

namespace {
constexpr uint32_t kMaxVolume = 100;
}  // namespace

PlaybackStatus PlayerMediaControls::status() {
  switch (audio_.isActive(app_.channel)) {
    case kChannelPlaying: return PlaybackStatus::Playing;
    case kChannelPaused: return PlaybackStatus::Paused;
    default: return PlaybackStatus::Stopped;
  }
}

MediaState PlayerMediaControls::state() {
  MediaState state;
  const uint32_t volume = audio_.volume();
  state.volume = volume == kVolumeUnavailable ? 0 : std::min(volume, kMaxVolume);
  if (app_.playlist.empty()) return state;
  state.hasTracks = true;
  state.status = status();
  state.trackIndex = app_.currentTrack;
  state.title = app_.playlist[app_.currentTrack].title;
  if (app_.channel != kNoChannel) {
    const PlayTime time = audio_.playTime(app_.channel);
    state.lengthSeconds = time.length;
    state.positionSeconds = time.position;
    state.canSeek = time.length > 0.0;
  }
  return state;
}

void PlayerMediaControls::play() {
  switch (status()) {
    case PlaybackStatus::Playing: break;
    case PlaybackStatus::Paused: app_.runCommand(PlayerCommand::Pause); break;  // resumes
    case PlaybackStatus::Stopped: app_.runCommand(PlayerCommand::Play); break;
  }
}

void PlayerMediaControls::pause() {
  if (status() == PlaybackStatus::Playing) app_.runCommand(PlayerCommand::Pause);
}

void PlayerMediaControls::seekTo(double seconds) {
  const MediaState now = state();
  if (!now.canSeek || !(seconds >= 0.0 && seconds <= now.lengthSeconds)) return;
  app_.seekToFraction(static_cast<float>(seconds / now.lengthSeconds));
}

void PlayerMediaControls::setVolume(uint32_t volume) { (void)audio_.setVolume(std::min(volume, kMaxVolume)); }

}  // namespace larkspin
