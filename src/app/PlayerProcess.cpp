#include "app/PlayerProcess.h"

#include "app/PlatformKeyboardLights.h"
#include "app/PlayerApp.h"
#include "app/ProblemReport.h"
#include "app/TrackEndRelay.h"
#include "vfs/PakFormat.h"
#include "vfs/VirtualFileSystem.h"

#include <memory>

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

[[nodiscard]] int runApp(const PlayerProcessSetup& setup, VirtualFileSystem& files) {
  const auto relay = std::make_shared<TrackEndRelay>(setup.platform);
  (void)setup.audio.setEndListener(relay->listener());
  PlayerApp app(setup.platform, setup.audio, files, setup.musicFolder);
  const auto attachment = relay->attach(app);
  const RunResult result = app.run();
  // Nothing plays on after the window is gone, whatever the channel's state.
  if (app.channel != kNoChannel) (void)setup.audio.stop(app.channel);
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
  (void)platform.openKeyboardLights();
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
