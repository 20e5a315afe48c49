// The player's MediaControls: the PlayerApp's commands and state, as a
// desktop's media controls see them. The disk's cover is shown to them as a
// picture file, written the first time they look (CoverArtFile) and removed
// when these controls go.
#pragma once

#include "app/CoverArtFile.h"
#include "app/MediaControls.h"
#include "app/PlayerApp.h"

#include <filesystem>
#include <optional>

namespace larkspin {

class PlayerMediaControls final : public MediaControls {
 public:
  // Both must outlive this. The cover's picture file goes into
  // `artFolder` (the user's runtime folder); none when it is empty.
  PlayerMediaControls(PlayerApp& app, AudioEngine& audio, std::filesystem::path artFolder = {})
      : app_(app), audio_(audio), artFolder_(std::move(artFolder)) {}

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
  // The cover's file address, the file written on the first call that
  // finds the cover loaded; empty when there is none.
  [[nodiscard]] std::string coverArtUrl();

  PlayerApp& app_;
  AudioEngine& audio_;
  std::filesystem::path artFolder_;
  std::optional<CoverArtFile> coverArt_;
  bool coverArtTried_ = false;
};

}  // namespace larkspin
