#include "app/PlayerApp.h"

#include "app/ProblemReport.h"
#include "playlist/FileKind.h"
#include "playlist/TrackDiscovery.h"
#include "vfs/Utf8Path.h"
#include "vfs/VirtualFileSystem.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace larkspin {

namespace {
// The audio output the player asks for: the default device at 44100 Hz.
constexpr int32_t kAudioDevice = 1;
constexpr uint32_t kAudioFrequency = 44100;
}  // namespace

std::string describe(const RunResult& result) {
  switch (result.outcome) {
    case RunOutcome::Finished: return "The player ran and ended normally.";
    case RunOutcome::SkinMissing: return "The skin is damaged: " + result.detail + " could not be loaded.";
    case RunOutcome::NoBackBuffer: return "The back buffer of " + result.detail + " pixels could not be made.";
    case RunOutcome::NoWindow:
      if (result.detail.empty()) return "The player's window could not be created (is there a display?).";
      return "The player's window could not be created: " + result.detail + ".";
  }
  return {};
}

PlayerApp::PlayerApp(Platform& platform, AudioEngine& audio, VirtualFileSystem& files, std::string musicFolder)
    : platform_(platform), audio_(audio), files_(files), musicFolder_(std::move(musicFolder)) {}

PlayerApp::~PlayerApp() {
  // The platform outlives us; nothing of ours may be called after this.
  platform_.setWindowProc(nullptr);
  platform_.setTickCallback(nullptr);
}

RunResult PlayerApp::run() {
  RunResult result = start();
  if (result.outcome == RunOutcome::Finished) {
    running = true;
    platform_.runUntilWindowGone();
    running = false;
  }
  tearDownCanvas();
  return result;
}

RunResult PlayerApp::start() {
  RunResult skin = loadSkin();
  if (skin.outcome != RunOutcome::Finished) return skin;
  if (!canvas->makeBackBuffer(coverImage->width(), coverImage->height())) {
    return {RunOutcome::NoBackBuffer, std::to_string(coverImage->width()) + " x " + std::to_string(coverImage->height())};
  }
  createWindow();
  if (!platform_.windowExists()) return {RunOutcome::NoWindow, platform_.whyNoWindow()};
  if (!audio_.init(kAudioDevice, kAudioFrequency)) {
    // Say so, rather than look like a player with an empty list.
    soundUnavailable_ = true;
    reportProblem("the sound output could not be opened; the player stays silent.");
    setTitle(kNoSoundTitle);
  }
  followSoundOutput();
  buildPlaylist();
  startAtChosenFile();
  startPlayback();
  return {};
}

void PlayerApp::buildPlaylist() {
  TrackDiscovery discovery(files_, playlist, m3uEntries, m3uFound, musicFolder_);
  if (chosenPlaylist) {
    discovery.buildFromPlaylist(*chosenPlaylist);
  } else {
    discovery.buildPlaylist();
  }
}

void PlayerApp::startAtChosenFile() {
  if (!chosenStartFile) return;
  const std::filesystem::path folder = pathFromUtf8(musicFolder_);
  const std::filesystem::path chosen = folder / pathFromUtf8(*chosenStartFile);
  for (size_t i = 0; i < playlist.size(); ++i) {
    std::error_code error;
    if (std::filesystem::equivalent(folder / pathFromUtf8(playlist[i].path), chosen, error)) {
      currentTrack = static_cast<uint32_t>(i);
      return;
    }
  }
  // The folder's own playlist leaves it out: it plays first all the same.
  if (auto track = makeTrack(*chosenStartFile, titleOf(*chosenStartFile))) {
    // Appended and turned to the front: GCC 12 at -O3 reports a false null
    // dereference in a vector's insert at the front.
    playlist.push_back(std::move(*track));
    std::rotate(playlist.begin(), playlist.end() - 1, playlist.end());
    currentTrack = 0;
  }
}

void PlayerApp::tearDownCanvas() {
  // The pictures and the font's sheet live in the canvas.
  font.setSheet(nullptr);
  coverImage = coverOverImage = coverDataImage = nullptr;
  postcoverImage = postcoverOverImage = postcoverDataImage = nullptr;
  prelogoImage = sliderImage = volumeImage = creditsImage = nullptr;
  canvas.reset();
}

}  // namespace larkspin
