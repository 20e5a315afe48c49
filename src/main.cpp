// Larkspin's entry point on Linux: the command line, the music folder, the
// skin (the one a disk carries, else the built-in one), the X11 platform
// (whose layered() decides, once, between the per-pixel-alpha window and
// the shaped one) and the sound engine on the default output, handed to the
// player's process life.
#include "app/CommandLine.h"
#include "app/PlayerProcess.h"
#include "app/ProblemReport.h"
#include "engine/SoundEngine.h"
#include "platform/Platform.h"
#include "platform/ProgramFolder.h"
#include "platform/SkinArchive.h"
#include "playlist/DiskFolder.h"

#include <cstdio>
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
  const SkinArchiveChoice skin = skinArchive();
  if (skin.carried == CarriedStatus::Damaged) {
    reportProblem("the skin this program carries is damaged; the built-in one shows.");
  }
  // The platform outlives the engine: the engine's end notices are posted
  // to it until the mixer thread has stopped.
  const std::unique_ptr<Platform> platform = openPlatform();
  engine::SoundEngine soundEngine;
  return runPlayerProcess({*platform, soundEngine, skin.bytes, "."});
}
