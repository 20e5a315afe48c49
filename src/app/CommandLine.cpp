/*
 * Reads the player's arguments and works out what a start should play. parseCommandLine looks only
 * at the text; choosePlay later asks the file system about the target and splits it into a folder
 * and a file name. Both return bad input as a `problem` text, which has to be checked before the
 * other fields are used.
 */
#include "app/CommandLine.h"

#include "playlist/DiskFolder.h"
#include "playlist/FileKind.h"
#include "vfs/Utf8Path.h"

#include <filesystem>
#include <system_error>

namespace larkspin {

namespace {

// Starts from a fresh line, so options read before the bad argument are dropped.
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

// Goes from left to right, and the first argument that settles the matter wins: "--help --bogus"
// shows the help, while "--bogus --help" is refused.
PlayerCommandLine parseCommandLine(std::span<const std::string_view> arguments) {
  PlayerCommandLine line;
  bool optionsEnded = false;
  for (const std::string_view argument : arguments) {
    // A lone "-" is too short to be an option and counts as a target. After "--" every argument
    // does, even a second "--".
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
    } else if (line.target) {
      return refuse("one folder or file to play at most");
    } else {
      // An empty argument also sets the target, because the test above asks whether there is one,
      // not whether it has text.
      line.target = std::string(argument);
    }
  }
  return line;
}

bool keyboardLightsWanted(const PlayerCommandLine& line, const char* noLightsValue) {
  // A string_view must not be built from null, so an unset variable is read as empty. Empty and
  // "0" leave the lights allowed; "1" or any other text turns them off.
  const std::string_view value = noLightsValue != nullptr ? noLightsValue : "";
  return !line.noLights && (value.empty() || value == "0");
}

// The options listed here are kept by hand, so a new branch in parseCommandLine needs its line
// here too.
std::string usageText() {
  return "usage: larkspin [OPTION]... [FOLDER | FILE]\n"
         "\n"
         "Plays the music disk in FOLDER: its one M3U playlist, or else every\n"
         "tracker module (.mod .s3m .it .xm) and stream (.ogg .wav .mp3) in it\n"
         "and below it, in an endless loop. A music FILE plays its folder from\n"
         "that track on; an M3U FILE plays that list.\n"
         "\n"
         "Without FOLDER it plays the folder that holds the player when music or\n"
         "a playlist lies beside it (a disk), and else the working folder.\n"
         "A second start of the same disk brings the running player to the\n"
         "front; a start of another disk ends the running one.\n"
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

// Tests the target in a fixed order: folder first, then whether it exists at all, then its kind.
// This way a folder named like a song is still played as a folder, and a missing file is reported
// as missing whatever its name.
PlayChoice choosePlay(const std::optional<std::string>& target, const std::optional<std::string>& programFolder) {
  PlayChoice choice;
  if (!target) {
    choice.folder = chooseMusicFolder(std::nullopt, programFolder);
    return choice;
  }
  const std::filesystem::path path = pathFromUtf8(*target);
  std::error_code error;
  // With an error code, a missing path does not throw; the returned status tells the cases apart.
  // Links are followed, so a link to a folder counts as a folder.
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (std::filesystem::is_directory(status)) {
    choice.folder = *target;
    return choice;
  }
  if (!std::filesystem::exists(status)) {
    choice.problem = "cannot play " + *target + ": there is no such file or folder.";
    return choice;
  }
  const std::string name = utf8FromPath(path.filename());
  // The kind is judged by the name alone; the contents are not read here.
  const FileKind kind = fileKindOf(name);
  // A playlist that is no regular file (a named pipe) would never end
  // reading.
  if (kind == FileKind::Unknown || !std::filesystem::is_regular_file(status)) {
    choice.problem = "cannot play " + *target + ": it is no folder, music file or M3U playlist.";
    return choice;
  }
  const std::filesystem::path folder = path.parent_path();
  // A bare name has no parent path, and an empty folder would name nothing: "song.mod" gives
  // folder ".", while "disk/song.mod" gives folder "disk" and start file "song.mod".
  choice.folder = folder.empty() ? "." : utf8FromPath(folder);
  // Just one of the two names is set: a playlist replaces the folder's own list, while a music
  // file only picks the track to begin with.
  if (kind == FileKind::M3u) {
    choice.playlistFile = name;
  } else {
    choice.startFile = name;
  }
  return choice;
}

}  // namespace larkspin
