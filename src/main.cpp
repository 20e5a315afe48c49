// Larkspin's entry point on Linux: the command line, the music folder, the
// X11 platform (whose layered() decides, once, between the per-pixel-alpha
// window and the shaped one), the sound engine on the default output and
// the MPRIS service on the session bus, handed to the player's process life.
#include "app/CommandLine.h"
#include "app/PlayerProcess.h"
#include "app/ProblemReport.h"
#include "engine/SoundEngine.h"
#include "mpris/MprisService.h"
#include "platform/EmbeddedArchive.h"
#include "platform/ProgramFolder.h"
#include "platform/x11/X11Platform.h"
#include "playlist/DiskFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

using namespace larkspin;

// Usage errors end with 2, as command-line tools do.
constexpr int kExitUsage = 2;

// The music folder becomes the working folder: the tracks' paths are
// relative to it.
[[nodiscard]] bool enterMusicFolder(const std::string& folder) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    reportProblem("there is no folder " + folder + " to play.");
    return false;
  }
  std::filesystem::current_path(folder, error);
  if (error) reportProblem("cannot enter the folder " + folder + ": " + error.message() + ".");
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const PlayerCommandLine line = parseCommandLine(arguments);
  switch (line.action) {
    case PlayerCommandLine::Action::Help: std::fputs(usageText().c_str(), stdout); return kExitNormal;
    case PlayerCommandLine::Action::Version: std::puts("larkspin " LARKSPIN_VERSION); return kExitNormal;
    case PlayerCommandLine::Action::Refuse:
      reportProblem(line.problem + " (larkspin --help tells more).");
      return kExitUsage;
    case PlayerCommandLine::Action::Play: break;
  }
  if (!enterMusicFolder(chooseMusicFolder(line.folder, programFolder()))) return kExitCannotStart;
  // The platform outlives the engine: the engine's end notices are posted
  // to it until the mixer thread has stopped.
  const auto platform = std::make_unique<x11::X11Platform>();
  engine::SoundEngine soundEngine;
  return runPlayerProcess({
      .platform = *platform,
      .audio = soundEngine,
      .skinArchive = embeddedArchive(),
      .musicFolder = ".",
      .singleInstance = !line.newInstance,
      .keyboardLights = keyboardLightsWanted(line, std::getenv(kNoLightsVariable)),
      .mediaRemote = [&platform](MediaControls& controls) -> std::unique_ptr<MediaRemote> {
        return mpris::MprisService::open(controls, *platform, LARKSPIN_APP_ID);
      },
  });
}
