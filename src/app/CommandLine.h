// The player's command line: `larkspin [OPTION]... [FOLDER | FILE]`, and
// what a start plays: a folder, a music file (a file dropped on the player,
// "Open with") or a playlist file.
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
    Play,     // play `target` (see choosePlay)
    Help,     // print usageText() and end
    Version,  // print the version and end
    Refuse,   // `problem` says what is wrong; end with a usage error
  };
  Action action = Action::Play;
  std::optional<std::string> target;  // a folder, a music file or a playlist file, UTF-8
  std::string problem;
  bool newInstance = false;  // --new-instance: run beside a player that already runs
  bool noLights = false;     // --no-lights: leave the keyboard lights to the lock keys
};

// Reads the arguments after the program's name. "--" ends the options, so
// a file named like one can still be given.
[[nodiscard]] PlayerCommandLine parseCommandLine(std::span<const std::string_view> arguments);

// Whether the player may drive the keyboard lights: not with --no-lights,
// nor when the kNoLightsVariable's value (null when unset) asks not to.
[[nodiscard]] bool keyboardLightsWanted(const PlayerCommandLine& line, const char* noLightsValue);

[[nodiscard]] std::string usageText();

// What a start plays. The folder becomes the working folder, and the file
// names are relative to it.
struct PlayChoice {
  std::string folder;                       // the music folder, UTF-8
  std::optional<std::string> playlistFile;  // a playlist file given: its name, played instead of the folder's list
  std::optional<std::string> startFile;     // a music file given: its name, the track to start at
  std::string problem;                      // not empty: nothing can be played, and this says why
};

// A folder plays that folder; a music file its folder, starting at that
// track; a playlist file (".m3u", ".m3u8") the list it holds. Anything else
// is a problem: nothing there, or a file of another kind. Without a target,
// the folder chooseMusicFolder picks.
[[nodiscard]] PlayChoice choosePlay(const std::optional<std::string>& target,
                                    const std::optional<std::string>& programFolder);

}  // namespace larkspin
