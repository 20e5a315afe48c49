/*
 * Answers a desktop's media controls from the live player. Each snapshot is gathered anew from the
 * app and the engine, and only the cover's picture file is kept between calls. Play and pause
 * become app commands chosen by the channel's current activity, a seek is checked against a fresh
 * snapshot, and volume goes straight to the engine.
 */
#include "app/PlayerMediaControls.h"

#include "vfs/Utf8Path.h"

#include <algorithm>
#include <system_error>

namespace larkspin {

namespace {

constexpr uint32_t kMaxVolume = 100;

// The file of a track, named relative to the music folder (the working
// folder, "." in the player), as an absolute file:// address.
[[nodiscard]] std::string trackUrl(const std::string& musicFolder, const Track& track) {
  std::error_code error;
  const std::filesystem::path absolute =
      std::filesystem::absolute(pathFromUtf8(musicFolder) / pathFromUtf8(track.path), error);
  if (error) return {};
  return fileUrl(utf8FromPath(absolute.lexically_normal()));
}

}  // namespace

PlaybackStatus PlayerMediaControls::status() {
  switch (audio_.isActive(app_.channel)) {
    case kChannelPlaying: return PlaybackStatus::Playing;
    case kChannelPaused: return PlaybackStatus::Paused;
    default: return PlaybackStatus::Stopped;
  }
}

std::string PlayerMediaControls::coverArtUrl() {
  if (!coverArtTried_ && app_.coverImage != nullptr) {
    // Set before the write, so a failed write is not repeated at every snapshot; while no cover is
    // loaded it stays unset and a later call tries.
    coverArtTried_ = true;
    const Surface& cover = *app_.coverImage;
    coverArt_ = CoverArtFile::write(artFolder_, {cover.pixels(), cover.width(), cover.height()});
  }
  return coverArt_ ? coverArt_->url() : std::string();
}

MediaState PlayerMediaControls::state() {
  MediaState state;
  const uint32_t volume = audio_.volume();
  state.volume = volume == kVolumeUnavailable ? 0 : std::min(volume, kMaxVolume);
  state.album = app_.identity.title;
  state.artUrl = coverArtUrl();
  // With no tracks, currentTrack has nothing to index; volume, album and art are already filled
  // in.
  if (app_.playlist.empty()) return state;
  state.hasTracks = true;
  state.status = status();
  state.trackIndex = app_.currentTrack;
  state.title = app_.playlist[app_.currentTrack].title;
  state.url = trackUrl(app_.musicFolder(), app_.playlist[app_.currentTrack]);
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
    // The Play command would restart the track from its beginning.
    case PlaybackStatus::Paused: app_.runCommand(PlayerCommand::Pause); break;  // resumes
    case PlaybackStatus::Stopped: app_.runCommand(PlayerCommand::Play); break;
  }
}

void PlayerMediaControls::pause() {
  // The same command resumes a paused track, hence the check.
  if (status() == PlaybackStatus::Playing) app_.runCommand(PlayerCommand::Pause);
}

void PlayerMediaControls::seekTo(double seconds) {
  const MediaState now = state();
  // The negated range also rejects NaN, and canSeek rules out dividing by zero. Seeking to 30 of
  // 120 seconds passes 0.25.
  if (!now.canSeek || !(seconds >= 0.0 && seconds <= now.lengthSeconds)) return;
  app_.seekToFraction(static_cast<float>(seconds / now.lengthSeconds));
}

void PlayerMediaControls::setVolume(uint32_t volume) { (void)audio_.setVolume(std::min(volume, kMaxVolume)); }

}  // namespace larkspin
