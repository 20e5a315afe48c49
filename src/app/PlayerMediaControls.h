// The player's MediaControls: the PlayerApp's commands and state, as a
// desktop's media controls see them.
#pragma once

#include "app/MediaControls.h"
#include "app/PlayerApp.h"

namespace larkspin {

class PlayerMediaControls final : public MediaControls {
 public:
  // Both must outlive this.
  PlayerMediaControls(PlayerApp& app, AudioEngine& audio) : app_(app), audio_(audio) {}

  [[nodiscard]] MediaState state() override;
  void play() override;
  void pause() override;
  void playPause() override { app_.playPause(); }
  void stop() override { app_.runCommand(PlayerCommand::Stop); }
  void next() override { app_.runCommand(PlayerCommand::Next); }
  void previous() override { app_.runCommand(PlayerCommand::Previous); }
  void seekTo(double seconds) override;
  void setVolume(uint32_t volume) override;
  void raise() override { app_.raise(); }
  void quit() override { app_.quit(); }

 private:
  [[nodiscard]] PlaybackStatus status();

  PlayerApp& app_;
  AudioEngine& audio_;
};

}  // namespace larkspin
