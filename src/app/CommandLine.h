// The player's command line: `larkspin [OPTION]... [FOLDER]`.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace larkspin {

// The environment variable that, set to anything but "" or "0", leaves the
// keyboard lights alone as --no-lights does.
inline constexpr const char* kNoLightsVariable = "LARKSPIN_NO_LIGHTS";

struct PlayerCommandLine {
  enum class Action {
    Play,     // play `folder`, or the folder chosen by chooseMusicFolder
    Help,     // print usageText() and end
    Version,  // print the version and end
    Refuse,   // `problem` says what is wrong; end with a usage error
  };
  Action action = Action::Play;
  std::optional<std::string> folder;
  std::string problem;
  bool newInstance = false;  // --new-instance: run beside a player that already runs
  bool noLights = false;     // --no-lights: leave the keyboard lights to the lock keys
};

// Reads the arguments after the program's name. "--" ends the options, so
// a folder named like one can still be given.
[[nodiscard]] PlayerCommandLine parseCommandLine(std::span<const std::string_view> arguments);

// Whether the player may drive the keyboard lights: not with --no-lights,
// nor when the kNoLightsVariable's value (null when unset) asks not to.
[[nodiscard]] bool keyboardLightsWanted(const PlayerCommandLine& line, const char* noLightsValue);

[[nodiscard]] std::string usageText();

}  // namespace larkspin
