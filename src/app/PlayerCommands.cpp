// Every action of the player goes through runCommand; the command numbers
// are the skin buttons' ids. Also loading a track: a file is tried as a
// stream first and only then as a module, whatever its extension.
#include "app/PlayerApp.h"
#include "app/SoundFades.h"
#include "app/WebAddress.h"

#include <algorithm>

namespace larkspin {

namespace {

// Module loads keep only the low 32 bits of the order count.
constexpr uint64_t kLow32 = 0xFFFFFFFFu;

// The position knob's travel in client pixels, and the pointer's offset
// from the knob's left edge.
constexpr int32_t kKnobLeft = 65;
constexpr int32_t kKnobRight = 140;
constexpr int32_t kKnobGrabOffset = 8;

[[nodiscard]] bool needsTracks(PlayerCommand command) {
  switch (command) {
    case PlayerCommand::Play:
    case PlayerCommand::Stop:
    case PlayerCommand::Pause:
    case PlayerCommand::Next:
    case PlayerCommand::Previous:
    case PlayerCommand::PositionSlider: return true;
    default: return false;
  }
}

}  // namespace

void PlayerApp::runCommand(int32_t id, std::optional<ClientPoint> point) {
  if (id < kFirstCommand || id > kLastCommand) return;
  const auto command = static_cast<PlayerCommand>(id);
  if (needsTracks(command) && playlist.empty()) return;
  switch (command) {
    case PlayerCommand::Play: play(); break;
    case PlayerCommand::Stop: (void)audio_.stop(channel); break;
    case PlayerCommand::Pause: pauseOrResume(); break;
    case PlayerCommand::Next: changeTrack(+1); break;
    case PlayerCommand::Previous: changeTrack(-1); break;
    case PlayerCommand::Minimise: platform_.postMessage(Message::SysCommand, SysCommand::Minimize, 0); break;
    case PlayerCommand::Maximise: fadeStep = -5; break;
    case PlayerCommand::Close: close(); break;
    case PlayerCommand::PositionSlider:
      if (point) seekToSlider(*point);
      break;
    case PlayerCommand::VolumeSlider: break;  // the volume follows the knob while it is held
    case PlayerCommand::WebPage: platform_.openWebAddress(identity.webAddress); break;
  }
}

void PlayerApp::onTrackEnd(ChannelHandle ended) {
  // A channel replaced or released before its notice arrived is ignored.
  if (ended != channel || playlist.empty()) return;
  // A file that opened but played out without a sound counts as one that
  // did not load: a round of nothing but such files must end, not loop.
  fruitlessTries_ = audio_.producedSound(channel) ? 0 : fruitlessTries_ + 1;
  moveToPlayableTrack(+1);
}

void PlayerApp::startPlayback() {
  if (playlist.empty() || soundUnavailable_) return;
  fruitlessTries_ = 0;
  runCommand(PlayerCommand::Play);
  if (channel != kNoChannel) return;
  ++fruitlessTries_;
  moveToPlayableTrack(+1);
}

void PlayerApp::play() {
  (void)audio_.stop(channel);
  if (channel == kNoChannel) loadCurrentTrack();
  if (channel == kNoChannel) return;
  roundFailed_ = false;
  // Silenced before it starts rather than just after: the mixer may render
  // a block between the two calls, which would be heard as a click.
  (void)audio_.setAttributes(channel, 0, 0, kKeepPan);
  (void)audio_.play(channel, true);
  // While no device plays the sound, the ticker keeps saying so.
  setTitle(outputLost_ ? kNoSoundTitle : std::string_view(playlist[currentTrack].title));
  (void)audio_.slideAttributes(channel, kKeepRate, kFullVolume, kSlidePan, kFadeInMs);
}

void PlayerApp::followSoundOutput() {
  if (soundUnavailable_) return;  // the ticker says so for good
  const bool lost = !audio_.outputAvailable();
  if (lost == outputLost_) return;
  outputLost_ = lost;
  if (lost) {
    setTitle(kNoSoundTitle);
  } else if (channel != kNoChannel && currentTrack < playlist.size()) {
    setTitle(playlist[currentTrack].title);
  }
}

void PlayerApp::pauseOrResume() {
  switch (audio_.isActive(channel)) {
    case kChannelPlaying: (void)audio_.pause(channel); break;
    case kChannelPaused: (void)audio_.play(channel, false); break;
    default: break;  // pause never starts a stopped track
  }
}

// Next and previous by hand (or by a seek past either end) start a new
// round: every track gets its chance again.
void PlayerApp::changeTrack(int32_t direction) {
  fruitlessTries_ = 0;
  moveToPlayableTrack(direction);
}

// Steps on, with wrap-around, to the first track that loads, trying each at
// most once in a round; when none does, it stops quietly with no channel.
void PlayerApp::moveToPlayableTrack(int32_t direction) {
  releaseChannel();
  const auto count = static_cast<uint32_t>(playlist.size());
  while (fruitlessTries_ < count) {
    currentTrack = direction > 0 ? (currentTrack + 1) % count : (currentTrack + count - 1) % count;
    play();
    if (channel != kNoChannel) return;
    ++fruitlessTries_;
  }
  roundFailed_ = true;
}

void PlayerApp::releaseChannel() {
  (void)audio_.stop(channel);
  (void)audio_.freeStream(channel);
  (void)audio_.freeModule(channel);
  channel = kNoChannel;
}

void PlayerApp::loadCurrentTrack() {
  Track& track = playlist[currentTrack];
  track.isStream = 1;
  ChannelHandle loaded = audio_.createStream(track.path);
  if (loaded != kNoChannel) {
    track.length = audio_.streamLength(loaded);
  } else {
    loaded = audio_.loadModule(track.path);
    if (loaded != kNoChannel) {
      track.isStream = 0;
      track.length = audio_.moduleLength(loaded) & kLow32;
    }
  }
  if (loaded == kNoChannel) return;
  channel = loaded;
  // Before the fade-in starts, so the track is heard at its own gain from
  // its first frame; a gain the engine refuses leaves it at unity.
  if (track.gainDb) (void)audio_.setTrackGain(channel, *track.gainDb);
  (void)audio_.notifyAtEnd(channel);
}

void PlayerApp::close() {
  closing = true;
  if (fadeStep >= 0 && platform_.layered()) {
    fadeStep = -1;
  } else {
    platform_.destroyWindow();
  }
}

void PlayerApp::seekToSlider(ClientPoint point) {
  const int32_t x = std::clamp(point.x - kKnobGrabOffset, kKnobLeft, kKnobRight);
  seekToFraction(static_cast<float>(x - kKnobLeft) * 0.013333334f);
}

void PlayerApp::seekToFraction(float fraction) {
  // Outside 0..1 (or not a number) there is nothing sound to seek to.
  if (playlist.empty() || !(fraction >= 0.0f && fraction <= 1.0f)) return;
  const uint64_t length = playlist[currentTrack].length;
  // A refused seek (at or past the end) tries one hundredth earlier.
  for (;;) {
    const auto position = static_cast<uint64_t>(static_cast<float>(length) * fraction);
    if (audio_.setPosition(channel, position)) return;
    fraction -= 0.01f;
    if (fraction < 0.0f) return;
  }
}

}  // namespace larkspin
