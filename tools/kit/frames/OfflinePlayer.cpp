/*
 * Runs the real player application without a window, one 10 ms step at a time. Opening picks the
 * skin bytes, mounts them, starts the app, swaps its track list for the one file and finally sets
 * the scene; each step needs the one before it. After that, every advance renders sound first and
 * ticks the platform second, so the frame update sees the sound just made. The skin check builds
 * the same parts on the stack but only loads the skin and plays nothing.
 */
#include "frames/OfflinePlayer.h"

#include "skin/PictureFiles.h"
#include "platform/EmbeddedArchive.h"
#include "playlist/FileKind.h"

#include <filesystem>

namespace larkspin::kit {

namespace {

// Frames per second of the player's clock.
constexpr uint32_t kFramesPerSecond = 100;

}  // namespace

// The music file stands where the player's music folder would: a file is
// no folder, so the start-up finds no tracks, and playOnly gives the app
// its one track.
OfflinePlayer::OfflinePlayer(std::vector<std::byte> skin, const std::string& musicFile)
    : skin_(std::move(skin)),
      pak_([](std::string_view, std::string_view) {}),  // a skin that fails says so through the load
      engine_(engine::SoundEngine::offline()),
      relay_(std::make_shared<TrackEndRelay>(platform_)),
      app_(platform_, *engine_, files_, musicFile),
      attachment_(relay_->attach(app_)) {
  files_.registerFormat(pak_);
  (void)engine_->setEndListener(relay_->listener());
}

// Unmounting comes before any member is destroyed, while the archive bytes and the format that the
// mounts rely on still exist.
OfflinePlayer::~OfflinePlayer() { files_.unmountAll(); }

std::unique_ptr<OfflinePlayer> OfflinePlayer::open(const OfflinePlayerSetup& setup, std::string& problem) {
  std::vector<std::byte> skin;
  if (setup.skinBytes) {
    skin = *setup.skinBytes;
  } else if (setup.skinArchive) {
    std::optional<std::vector<std::byte>> bytes = readFileBytes(*setup.skinArchive);
    if (!bytes) {
      problem = *setup.skinArchive + ": cannot be read";
      return nullptr;
    }
    skin = std::move(*bytes);
  } else if (embeddedArchive().empty()) {
    problem = "this kit carries no skin; name one with --skin";
    return nullptr;
  }
  const bool ownSkin = setup.skinBytes || setup.skinArchive;
  const std::string skinName = setup.skinBytes ? "the skin" : setup.skinArchive.value_or("the embedded skin");
  // The bytes move into the player before a span is taken over them, so the mounted archive views
  // storage that lives as long as the player. The local `skin` must not be used after this.
  std::unique_ptr<OfflinePlayer> player(new OfflinePlayer(std::move(skin), setup.musicFile));
  const std::span<const std::byte> archive = ownSkin ? std::span<const std::byte>(player->skin_) : embeddedArchive();
  if (!player->files_.mountByExtension("data.pak", archive)) {
    problem = skinName + ": not a PAK archive";
    return nullptr;
  }
  if (const RunResult started = player->app_.start(); started.outcome != RunOutcome::Finished) {
    problem = skinName + ": " + describe(started);
    return nullptr;
  }
  // playOnly also returns false for a path that does not fit, so testing it here first lets the
  // message tell that case from a file that cannot be played.
  if (!makeTrack(setup.musicFile, {})) {
    problem = setup.musicFile + ": a path longer than a track's " + std::to_string(kMaxTrackText) + " bytes";
    return nullptr;
  }
  if (!playOnly(player->app_, *player->engine_, setup.musicFile)) {
    problem = setup.musicFile + ": neither a stream nor a module this player can play";
    return nullptr;
  }
  showScene(player->app_, setup.scene);
  // At 44,100 Hz this is 44100 / 100 = 441 sample frames, or 882 floats for two channels. The
  // buffer's size sets how much sound each advance renders.
  player->sound_.resize(2 * static_cast<size_t>(player->engine_->outputRate() / kFramesPerSecond));
  return player;
}

void OfflinePlayer::advance() {
  // An end of the track is posted by the relay and reaches the app at the
  // tick, before the frame update.
  (void)engine_->renderFrames(sound_);
  (void)platform_.tick();
}

bool playOnly(PlayerApp& app, AudioEngine& audio, const std::string& path) {
  // The channel may hold a stream or a module, so both releases are tried and their results
  // ignored. This happens before the path is checked: if makeTrack then refuses it, the old sound
  // is gone but the playlist is unchanged.
  if (app.channel != kNoChannel) {
    (void)audio.stop(app.channel);
    (void)audio.freeStream(app.channel);
    (void)audio.freeModule(app.channel);
    // Clearing the channel lets the final comparison report on the new track instead of the old
    // one.
    app.channel = kNoChannel;
  }
  const std::string name = std::filesystem::path(path).filename().string();
  std::optional<Track> track = makeTrack(path, titleOf(name));
  if (!track) return false;
  app.playlist.clear();
  app.playlist.push_back(std::move(*track));
  app.currentTrack = 0;
  app.startPlayback();
  return app.channel != kNoChannel;
}

bool skinLoads(std::span<const std::byte> archive, std::string& problem) {
  PakFormat pak([](std::string_view, std::string_view) {});
  VirtualFileSystem files;
  files.registerFormat(pak);
  OfflinePlatform platform;
  const std::unique_ptr<engine::SoundEngine> engine = engine::SoundEngine::offline();
  bool loads = files.mountByExtension("data.pak", archive);
  if (!loads) problem = "the skin is not a PAK archive";
  if (loads) {
    // The inner block destroys the app before the files are unmounted. The canvas is torn down
    // whether or not the skin loaded, and `result` is kept for the message.
    PlayerApp app(platform, *engine, files, ".");
    const RunResult result = app.loadSkin();
    app.tearDownCanvas();
    loads = result.outcome == RunOutcome::Finished;
    if (!loads) problem = "the player cannot load the skin: " + describe(result);
  }
  files.unmountAll();
  return loads;
}

// Any scene other than Cover maps to Postcover. A full fade level with a step of 1 is the state at
// the end of a fade-in, and the credits begin from the top.
void showScene(PlayerApp& app, StartScene scene) {
  app.scene = scene == StartScene::Cover ? Scene::Cover : Scene::Postcover;
  app.closing = false;
  app.fadeLevel = 255;
  app.fadeStep = 1;
  app.creditsScroll = 0;
}

}  // namespace larkspin::kit
