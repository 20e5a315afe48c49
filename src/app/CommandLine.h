// The player's command line: `larkspin [FOLDER]`, `--help`, `--version`.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace larkspin {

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
};

// Reads the arguments after the program's name. "--" ends the options, so
// a folder named like one can still be given.
[[nodiscard]] PlayerCommandLine parseCommandLine(std::span<const std::string_view> arguments);

[[nodiscard]] std::string usageText();

}  // namespace larkspin
