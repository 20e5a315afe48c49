#include "app/CommandLine.h"
#include "app/DesktopRemote.h"
#include "app/PlayerMain.h"
#include "app/PlayerProcess.h"
#include "app/ProblemReport.h"
#include "engine/SoundEngine.h"
#include "platform/Platform.h"
#include "platform/ProgramFolder.h"
#include "platform/SkinArchive.h"
#include "vfs/Utf8Path.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace larkspin {
namespace {

// Usage errors end with 2, as command-line tools do.
constexpr int kExitUsage = 2;

// The music folder becomes the working folder: the tracks' paths are
// relative to it.
[[nodiscard]] bool enterMusicFolder(const std::string& folder, const CommandLineAnswers& answers) {
  std::error_code error;
  std::filesystem::current_path(pathFromUtf8(folder), error);
  if (error) answers.problem("cannot enter the folder " + folder + ": " + error.message() + ".");
  return !error;
}

// The disk's identity: the folder's full path, links resolved where the
// system can, so two spellings of one folder are one disk.
[[nodiscard]] std::string diskOfWorkingFolder() {
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  if (error) return {};
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(here, error);
  return utf8FromPath(error ? here : canonical);
}

}  // namespace

int runPlayerMain(std::span<const std::string_view> arguments, const CommandLineAnswers& answers) {
  const PlayerCommandLine line = parseCommandLine(arguments);
  switch (line.action) {
    case PlayerCommandLine::Action::Help: answers.inform(usageText()); return kExitNormal;
    case PlayerCommandLine::Action::Version: answers.inform("larkspin " LARKSPIN_VERSION "\n"); return kExitNormal;
    case PlayerCommandLine::Action::Refuse:
      answers.problem(line.problem + " (larkspin --help tells more).");
      return kExitUsage;
    case PlayerCommandLine::Action::Play: break;
  }
  const PlayChoice choice = choosePlay(line.target, programFolder());
  if (!choice.problem.empty()) {
    answers.problem(choice.problem);
    return kExitCannotStart;
  }
  if (!enterMusicFolder(choice.folder, answers)) return kExitCannotStart;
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
      .disk = diskOfWorkingFolder(),
      .playlistFile = choice.playlistFile,
      .startFile = choice.startFile,
      .singleInstance = !line.newInstance,
      .keyboardLights = keyboardLightsWanted(line, std::getenv(kNoLightsVariable)),
      .mediaRemote = desktopMediaRemote(*platform),
  });
}

}  // namespace larkspin
