// The player's own frames without a display: PlayerApp with the skin it
// carries, over the offline platform and an offline sound engine that
// plays one music file.
//
// Time. Each advance() is one 10 ms frame of the player: the engine renders
// the sound of those 10 ms (441 sample frames at 44,100 Hz), an end of the
// track reaches the app through the player's own relay, and the app's
// frame update runs once. The spectrum that frame reads is that of the last
// 2048 samples rendered: what is being heard at that moment. So frame n
// (counting from 0) shows the player (n + 1) x 10 ms after the track began.
// Like the player, a track that ends starts again.
//
// Threads. One thread does everything; the engine has no mixer thread.
#pragma once

#include "app/PlayerApp.h"
#include "app/TrackEndRelay.h"
#include "engine/SoundEngine.h"
#include "platform/offline/OfflinePlatform.h"
#include "vfs/PakFormat.h"
#include "vfs/VirtualFileSystem.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace larkspin::kit {

// The scene the frames start in, fully shown, as though its fade-in had
// just ended.
enum class StartScene { Cover, Closing };

struct OfflinePlayerSetup {
  std::string musicFile;
  StartScene scene = StartScene::Cover;
  // A PAK archive to take the skin from, instead of the one the kit embeds:
  // a file, or bytes in memory (which win).
  std::optional<std::string> skinArchive;
  std::optional<std::vector<std::byte>> skinBytes;
};

class OfflinePlayer {
 public:
  // The player started with the file playing, in the setup's scene. Null,
  // with one line in `problem` saying why, when the skin archive cannot be
  // read, the skin does not load from it, or the file is neither a stream
  // nor a module the player plays.
  [[nodiscard]] static std::unique_ptr<OfflinePlayer> open(const OfflinePlayerSetup& setup, std::string& problem);
  ~OfflinePlayer();
  OfflinePlayer(const OfflinePlayer&) = delete;
  OfflinePlayer& operator=(const OfflinePlayer&) = delete;

  // One frame: 10 ms of sound, then the frame update.
  void advance();

  // The window as the last frame left it (see WindowPicture).
  [[nodiscard]] const WindowPicture& picture() const { return platform_.picture(); }

  [[nodiscard]] PlayerApp& app() { return app_; }
  [[nodiscard]] engine::SoundEngine& engine() { return *engine_; }

 private:
  OfflinePlayer(std::vector<std::byte> skin, const std::string& musicFile);

  std::vector<std::byte> skin_;  // the mounted archive's bytes
  PakFormat pak_;
  VirtualFileSystem files_;
  OfflinePlatform platform_;
  std::unique_ptr<engine::SoundEngine> engine_;
  std::shared_ptr<TrackEndRelay> relay_;
  PlayerApp app_;
  TrackEndRelay::Attachment attachment_;
  std::vector<float> sound_;  // one frame of rendered sound, interleaved stereo
};

// Replaces a started app's track list with the one file and plays it as
// the start-up does; a channel already loaded is released through `audio`,
// the app's engine. False when the file does not load or its path does
// not fit a track.
[[nodiscard]] bool playOnly(PlayerApp& app, AudioEngine& audio, const std::string& path);

// Whether the player loads every file of the skin `archive` holds; false,
// with one line naming the first that does not load, otherwise.
[[nodiscard]] bool skinLoads(std::span<const std::byte> archive, std::string& problem);

// Puts a started app into `scene`, fully shown: the state in which the
// player's frames go on after that scene's fade-in.
void showScene(PlayerApp& app, StartScene scene);

}  // namespace larkspin::kit
