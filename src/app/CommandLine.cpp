#include "app/CommandLine.h"

namespace larkspin {

PlayerCommandLine parseCommandLine(std::span<const std::string_view> arguments) {
  PlayerCommandLine line;
  bool optionsEnded = false;
  for (const std::string_view argument : arguments) {
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
      return {PlayerCommandLine::Action::Help, std::nullopt, {}};
    } else if (!optionsEnded && argument == "--version") {
      return {PlayerCommandLine::Action::Version, std::nullopt, {}};
    } else if (!optionsEnded && argument.starts_with('-') && argument.size() > 1) {
      return {PlayerCommandLine::Action::Refuse, std::nullopt, "unknown option " + std::string(argument)};
    } else if (line.folder) {
      return {PlayerCommandLine::Action::Refuse, std::nullopt, "one music folder at most"};
    } else {
      line.folder = std::string(argument);
    }
  }
  return line;
}

std::string usageText() {
  return "usage: larkspin [FOLDER]\n"
         "\n"
         "Plays the music disk in FOLDER: its one M3U playlist, or else every\n"
         "tracker module (.mod .s3m .it .xm) and stream (.ogg .wav .mp3) in it\n"
         "and below it, in an endless loop.\n"
         "\n"
         "Without FOLDER it plays the folder that holds the player when music or\n"
         "a playlist lies beside it (a disk), and else the working folder.\n"
         "\n"
         "Keys: Z previous, X play, C pause, V stop, B next, left and right arrows\n"
         "seek, up and down change the volume.\n"
         "\n"
         "  -h, --help     show this and end\n"
         "      --version  show the version and end\n";
}

}  // namespace larkspin
