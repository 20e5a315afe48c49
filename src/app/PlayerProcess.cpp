#include "app/PlayerProcess.h"

#include "app/PlatformKeyboardLights.h"
#include "app/PlayerApp.h"
#include "app/PlayerMediaControls.h"
#include "app/ProblemReport.h"
#include "app/SoundFades.h"
#include "app/TrackEndRelay.h"
#include "vfs/PakFormat.h"
#include "vfs/VirtualFileSystem.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

namespace larkspin {

namespace {

constexpr std::string_view kErrorCaption = "ERROR";
constexpr std::string_view kArchiveMissing = "data.pak not found";

// A problem that ends the start: on standard error always, and in a message
// box too where the desktop can show one.
void reportStartProblem(Platform& platform, std::string_view text, bool showMessageBox) {
  reportProblem(text);
  if (showMessageBox) (void)platform.messageBox(text, kErrorCaption);
}

// Nothing plays on after the window is gone. A track still sounding (the
// window went without the closing scene's fade) fades out rather than
// being cut off; the process waits for the fade to be rendered (a little
// longer at most) and then heard: the output (the sound server too) still
// holds its last part when the channel stops, up to 200 ms (the sound
// server's own output on Linux; ALSA's holds about 150).
constexpr auto kOutputTail = std::chrono::milliseconds(200);

void endSound(AudioEngine& audio, ChannelHandle channel) {
  if (channel == kNoChannel) return;
  if (audio.isActive(channel) == kChannelPlaying &&
      audio.slideAttributes(channel, kKeepRate, kFadeOutAndStop, kKeepPan, kQuickFadeOutMs)) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kQuickFadeOutMs + 50);
    while (audio.isActive(channel) == kChannelPlaying && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(kOutputTail);
  }
  (void)audio.stop(channel);
}

// Where the desktop's media widget finds the cover's picture: the user's
// own runtime folder (XDG_RUNTIME_DIR), private and emptied at log-out.
[[nodiscard]] std::filesystem::path userRuntimeFolder() {
  const char* folder = std::getenv("XDG_RUNTIME_DIR");
  return folder != nullptr ? std::filesystem::path(folder) : std::filesystem::path();
}

[[nodiscard]] int runApp(const PlayerProcessSetup& setup, VirtualFileSystem& files) {
  const auto relay = std::make_shared<TrackEndRelay>(setup.platform);
  (void)setup.audio.setEndListener(relay->listener());
  PlayerApp app(setup.platform, setup.audio, files, setup.musicFolder);
  app.chosenPlaylist = setup.playlistFile;
  app.chosenStartFile = setup.startFile;
  const auto attachment = relay->attach(app);
  PlayerMediaControls controls(app, setup.audio, userRuntimeFolder());
  std::unique_ptr<MediaRemote> remote = setup.mediaRemote ? setup.mediaRemote(controls) : nullptr;
  const RunResult result = app.run();
  remote.reset();
  endSound(setup.audio, app.channel);
  switch (result.outcome) {
    case RunOutcome::Finished: return kExitNormal;
    case RunOutcome::SkinMissing:
    case RunOutcome::NoBackBuffer: reportStartProblem(setup.platform, describe(result), true); break;
    case RunOutcome::NoWindow: reportStartProblem(setup.platform, describe(result), false); break;
  }
  return kExitCannotStart;
}

}  // namespace

int runPlayerProcess(const PlayerProcessSetup& setup) {
  Platform& platform = setup.platform;
  if (setup.singleInstance && platform.handOffToRunningPlayer(setup.disk)) return kExitNormal;
  if (setup.keyboardLights) (void)platform.openKeyboardLights();
  int status = kExitNormal;
  {
    PakFormat pakFormat([&platform](std::string_view text, std::string_view caption) {
      if (!platform.messageBox(text, caption)) reportProblem(text);
    });
    VirtualFileSystem files;
    files.registerFormat(pakFormat);
    if (setup.skinArchive.empty()) {
      reportStartProblem(platform, kArchiveMissing, true);
      status = kExitCannotStart;
    } else {
      (void)files.mountByExtension("data.pak", setup.skinArchive);
      status = runApp(setup, files);
    }
    files.unmountAll();
  }
  restoreKeyboardLights(platform);
  platform.closeKeyboardLights();
  return status;
}

}  // namespace larkspin
