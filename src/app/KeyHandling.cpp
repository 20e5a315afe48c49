// The keyboard: hotkeys first, then the seek keys (left / right, 5 % of the
// track with a volume dip while held), then the master volume (up / down),
// then the desktop's keys (DesktopInput.cpp). Also the scene dismissal of a
// click and the closing sound fade.
#include "app/PlayerApp.h"
#include "app/SoundFades.h"

#include <algorithm>

namespace larkspin {

namespace {

constexpr float kSeekStep = 0.05f;
constexpr int kSeekTries = 100;
constexpr int32_t kMaxVolume = 100;
// A module's position carries its order in the low 16 bits.
constexpr uint64_t kOrderBits = 0xFFFFu;

[[nodiscard]] bool isSeekKey(uint32_t key) { return key == VirtualKey::Left || key == VirtualKey::Right; }

}  // namespace

void PlayerApp::handleKeyDown(uint32_t key) {
  if (closing) return;
  const int32_t id = canvas->hotkeyButton(static_cast<int32_t>(key));
  if (id != 0) {
    runCommand(id);
    return;
  }
  if (isSeekKey(key)) {
    keyboardSeek(key);
  } else if (key == VirtualKey::Up || key == VirtualKey::Down) {
    changeMasterVolume(key == VirtualKey::Up ? kVolumeStep : -kVolumeStep);
  } else {
    (void)handleDesktopKey(key);
  }
}

void PlayerApp::handleSeekKeyUp(uint32_t key) {
  // Not subject to `closing`: a dip must always be lifted.
  if (isSeekKey(key) && !playlist.empty()) {
    (void)audio_.slideAttributes(channel, kKeepRate, kFullVolume, kSlidePan, kSeekDipMs);
  }
}

uint64_t PlayerApp::trackPosition(const Track& track) {
  const uint64_t position = audio_.position(channel);
  return track.isStream != 0 ? position : position & kOrderBits;
}

void PlayerApp::keyboardSeek(uint32_t key) {
  // Without a channel there is no position to move from (the engine reports
  // its error value and the length may be 0): the key does nothing.
  if (playlist.empty() || channel == kNoChannel) return;
  (void)audio_.slideAttributes(channel, kKeepRate, kSeekDipVolume, kSlidePan, kSeekDipMs);
  const Track& track = playlist[currentTrack];
  const uint64_t start = trackPosition(track);
  const auto length = static_cast<double>(track.length);
  const float step = key == VirtualKey::Left ? -kSeekStep : kSeekStep;
  double target = static_cast<double>(start) / length;
  // A step that does not move the position (a short module, a refused
  // seek) is followed by a longer one; past either end the track changes.
  for (int tries = 0; tries < kSeekTries; ++tries) {
    target += step;
    if (target < 0.0) {
      runCommand(PlayerCommand::Previous);
      return;
    }
    if (target > 1.0) {
      runCommand(PlayerCommand::Next);
      return;
    }
    (void)audio_.setPosition(channel, static_cast<uint64_t>(length * target));
    if (trackPosition(track) != start) return;
  }
}

void PlayerApp::changeMasterVolume(int32_t change) {
  // The engine's error value reads as -1 here, so up gives 9 and down 0.
  const auto volume = static_cast<int32_t>(audio_.volume());
  const int32_t changed = volume + change;
  (void)audio_.setVolume(static_cast<uint32_t>(std::clamp(changed, 0, kMaxVolume)));
}

void PlayerApp::dismissScene() {
  fadeStep = -3;
  if (scene == Scene::Postcover && platform_.layered() && closing) {
    fadeStep = -1;
    closingSoundFade();
  }
}

void PlayerApp::closingSoundFade() {
  // At 8 levels per 10 ms frame the picture needs fadeLevel * 1.25 ms to
  // reach 0; sound and picture end together.
  const auto ms = static_cast<uint32_t>(static_cast<double>(fadeLevel) * 1.25);
  (void)audio_.slideAttributes(channel, kKeepRate, kFadeOutAndStop, kKeepPan, ms);
}

}  // namespace larkspin
