#include "app/CommandLine.h"
#include "app/DesktopRemote.h"
#include "app/PlayerMain.h"
#include "app/PlayerProcess.h"
#include "app/ProblemReport.h"
#include "engine/SoundEngine.h"
#include "platform/Platform.h"
#include "platform/ProgramFolder.h"
#include "platform/SkinArchive.h"
#include "playlist/DiskFolder.h"
#include "vfs/Utf8Path.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

namespace larkspin {
namespace {

// Usage errors end with 2, as command-line tools do.
constexpr int kExitUsage = 2;

// The music folder becomes the working folder: the tracks' paths are
// relative to it.
[[nodiscard]] bool enterMusicFolder(const std::string& folder) {
  std::error_code error;
  const std::filesystem::path path = pathFromUtf8(folder);
  if (!std::filesystem::is_directory(path, error)) {
    reportProblem("there is no folder " + folder + " to play.");
    return false;
  }
  std::filesystem::current_path(path, error);
  if (error) reportProblem("cannot enter the folder " + folder + ": " + error.message() + ".");
  return !error;
}

}  // namespace

int runPlayerMain(std::span<const std::string_view> arguments) {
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
  // The skin a disk carries, else the built-in one.
  const SkinArchiveChoice skin = skinArchive();
  if (skin.carried == CarriedStatus::Damaged) {
    reportProblem("the skin this program carries is damaged; the built-in one shows.");
  }
  // The platform outlives the engine: the engine's end notices are posted
  // to it until the mixer thread has stopped.
  const std::unique_ptr<Platform> platform = openPlatform();
  engine::SoundEngine soundEngine;
  return runPlayerProcess({
      .platform = *platform,
      .audio = soundEngine,
      .skinArchive = skin.bytes,
      .musicFolder = ".",
      .singleInstance = !line.newInstance,
      .keyboardLights = keyboardLightsWanted(line, std::getenv(kNoLightsVariable)),
      .mediaRemote = desktopMediaRemote(*platform),
  });
}

}  // namespace larkspin
