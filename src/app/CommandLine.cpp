#include "app/CommandLine.h"

namespace larkspin {

namespace {

[[nodiscard]] PlayerCommandLine refuse(std::string problem) {
  PlayerCommandLine line;
  line.action = PlayerCommandLine::Action::Refuse;
  line.problem = std::move(problem);
  return line;
}

[[nodiscard]] PlayerCommandLine only(PlayerCommandLine::Action action) {
  PlayerCommandLine line;
  line.action = action;
  return line;
}

}  // namespace

PlayerCommandLine parseCommandLine(std::span<const std::string_view> arguments) {
  PlayerCommandLine line;
  bool optionsEnded = false;
  for (const std::string_view argument : arguments) {
    const bool option = !optionsEnded && argument.starts_with('-') && argument.size() > 1;
    if (option && argument == "--") {
      optionsEnded = true;
    } else if (option && (argument == "--help" || argument == "-h")) {
      return only(PlayerCommandLine::Action::Help);
    } else if (option && argument == "--version") {
      return only(PlayerCommandLine::Action::Version);
    } else if (option && argument == "--new-instance") {
      line.newInstance = true;
    } else if (option && argument == "--no-lights") {
      line.noLights = true;
    } else if (option) {
      return refuse("unknown option " + std::string(argument));
    } else if (line.folder) {
      return refuse("one music folder at most");
    } else {
      line.folder = std::string(argument);
    }
  }
  return line;
}

bool keyboardLightsWanted(const PlayerCommandLine& line, const char* noLightsValue) {
  const std::string_view value = noLightsValue != nullptr ? noLightsValue : "";
  return !line.noLights && (value.empty() || value == "0");
}

std::string usageText() {
  return "usage: larkspin [OPTION]... [FOLDER]\n"
         "\n"
         "Plays the music disk in FOLDER: its one M3U playlist, or else every\n"
         "tracker module (.mod .s3m .it .xm) and stream (.ogg .wav .mp3) in it\n"
         "and below it, in an endless loop.\n"
         "\n"
         "Without FOLDER it plays the folder that holds the player when music or\n"
         "a playlist lies beside it (a disk), and else the working folder.\n"
         "A second start while a player runs brings that one to the front.\n"
         "\n"
         "Keys: Z previous, X play, C pause, V stop, B next, Space play / pause,\n"
         "left and right arrows seek, up and down (and the mouse wheel) change\n"
         "the volume, Esc leaves the logo or the credits; the keyboard's media\n"
         "keys work too. A right click on the player, or a middle click on its\n"
         "notification icon, opens its menu.\n"
         "\n"
         "  -h, --help          show this and end\n"
         "      --version       show the version and end\n"
         "      --new-instance  start another player even when one runs\n"
         "      --no-lights     leave the keyboard lights alone (or set\n"
         "                      LARKSPIN_NO_LIGHTS=1 in the environment)\n";
}

}  // namespace larkspin
