// The player's command line and the choice of the folder it plays.
#include "app/CommandLine.h"
#include "playlist/DiskFolder.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>
#include <vector>

namespace larkspin::testing {
namespace {

using Action = PlayerCommandLine::Action;

TEST(CommandLine, ReadsAFolderHelpVersionAndRefusesTheRest) {
  // The folder is compared with the parsed target. For help, version and refusal it has to be
  // unset, even in "music -h", where a folder name came before the option.
  struct Case {
    std::vector<std::string_view> arguments;
    Action action;
    std::optional<std::string> folder;
  };
  const Case cases[] = {
      {{}, Action::Play, std::nullopt},
      {{"music"}, Action::Play, "music"},
      {{"--help"}, Action::Help, std::nullopt},
      {{"music", "-h"}, Action::Help, std::nullopt},
      {{"--version"}, Action::Version, std::nullopt},
      {{"--", "--help"}, Action::Play, "--help"},  // a folder named like an option
      {{"-"}, Action::Play, "-"},
      {{"--bogus"}, Action::Refuse, std::nullopt},
      {{"a", "b"}, Action::Refuse, std::nullopt},
  };
  for (const Case& c : cases) {
    const PlayerCommandLine line = parseCommandLine(c.arguments);
    // The first argument labels a failure. The case without arguments has no front() to read,
    // hence the separate label.
    EXPECT_EQ(line.action, c.action) << (c.arguments.empty() ? "(none)" : c.arguments.front());
    EXPECT_EQ(line.target, c.folder);
    // Both sides are booleans, so this checks two things at once: a refused line must carry a
    // message, and a line that is accepted must carry none.
    EXPECT_EQ(line.problem.empty(), c.action != Action::Refuse);
  }
}

TEST(CommandLine, ReadsTheDesktopOptionsAnywhereBeforeTheEndOfOptions) {
  struct Case {
    std::vector<std::string_view> arguments;
    bool newInstance;
    bool noLights;
    std::optional<std::string> folder;
  };
  // The options count before and after the folder and in either order. After "--" the same word is
  // the folder, so "-- --no-lights" leaves both flags false.
  const Case cases[] = {
      {{"--new-instance"}, true, false, std::nullopt},
      {{"--no-lights", "music"}, false, true, "music"},
      {{"music", "--no-lights", "--new-instance"}, true, true, "music"},
      {{"--", "--no-lights"}, false, false, "--no-lights"},
  };
  for (const Case& c : cases) {
    const PlayerCommandLine line = parseCommandLine(c.arguments);
    EXPECT_EQ(line.action, Action::Play);
    EXPECT_EQ(line.newInstance, c.newInstance);
    EXPECT_EQ(line.noLights, c.noLights);
    EXPECT_EQ(line.target, c.folder);
  }
}

TEST(CommandLine, TheLightsAreLeftAloneByTheOptionOrTheEnvironment) {
  const PlayerCommandLine plain = parseCommandLine({});
  const std::vector<std::string_view> option{"--no-lights"};
  const PlayerCommandLine noLights = parseCommandLine(option);
  // The second argument is the environment's setting, with null for none. Null and "0" keep the
  // lights on, while "yes" turns them off just as "1" does, so the text need not be a number.
  EXPECT_TRUE(keyboardLightsWanted(plain, nullptr));
  EXPECT_TRUE(keyboardLightsWanted(plain, ""));
  EXPECT_TRUE(keyboardLightsWanted(plain, "0"));
  EXPECT_FALSE(keyboardLightsWanted(plain, "1"));
  EXPECT_FALSE(keyboardLightsWanted(plain, "yes"));
  EXPECT_FALSE(keyboardLightsWanted(noLights, nullptr));
  // The option outranks the environment: "0", which keeps the lights for the plain command line,
  // cannot bring them back here.
  EXPECT_FALSE(keyboardLightsWanted(noLights, "0"));
}

TEST(MusicFolder, AGivenFolderWinsThenAProgramFolderThatIsADiskThenTheWorkingFolder) {
  TempTree disk;
  disk.file("larkspin");
  // The extension is in capitals, so finding music beside the program must not depend on case.
  disk.file("Track 1.XM");
  TempTree listDisk;
  listDisk.file("larkspin");
  // The track named in the list is never created. A playlist beside the program is enough to make
  // its folder a disk.
  listDisk.file("disk.m3u", "a.xm\n");
  TempTree buildFolder;  // a player beside other things, music only deeper down
  buildFolder.file("larkspin");
  buildFolder.file("data.pak");
  buildFolder.file("demo/a.xm");

  // The given folder is handed back as it stands. This test creates no "elsewhere", so the choice
  // does not wait for the folder to exist, and a program folder that is a real disk still loses to
  // it.
  EXPECT_EQ(chooseMusicFolder("elsewhere", disk.root().string()), "elsewhere");
  EXPECT_EQ(chooseMusicFolder(std::nullopt, disk.root().string()), disk.root().string());
  EXPECT_EQ(chooseMusicFolder(std::nullopt, listDisk.root().string()), listDisk.root().string());
  EXPECT_EQ(chooseMusicFolder(std::nullopt, buildFolder.root().string()), ".");
  EXPECT_EQ(chooseMusicFolder(std::nullopt, std::nullopt), ".");
  // A program folder that does not exist has to end in the working folder, just like no program
  // folder at all; an exception here would fail the test.
  EXPECT_EQ(chooseMusicFolder(std::nullopt, (disk.root() / "missing").string()), ".");
}

}  // namespace
}  // namespace larkspin::testing

namespace larkspin::testing {
namespace {

TEST(PlayChoice, AFolderAMusicFileOrAPlaylistPlaysAndAnythingElseIsSaidToBeUnplayable) {
  TempTree tree;
  tree.file("disk/Track 1.XM");
  tree.file("disk/list.M3U8", "Track 1.XM\n");
  tree.file("disk/notes.txt");
  // A folder whose name ends like a music file: the choice has to ask the disk what the path is
  // before it goes by the extension.
  tree.folder("disk/looks like.mp3");
  const std::string root = tree.root().string();
  const std::string disk = root + "/disk";

  const PlayChoice folder = choosePlay(disk, std::nullopt);
  EXPECT_EQ(folder.folder, disk);
  // A plain folder sets neither file. A music file sets only startFile and a playlist only
  // playlistFile, as the next two choices check.
  EXPECT_FALSE(folder.startFile || folder.playlistFile);
  EXPECT_TRUE(folder.problem.empty());

  const PlayChoice track = choosePlay(disk + "/Track 1.XM", std::nullopt);
  // The path is split at its last slash: the part before it becomes the folder, and the start file
  // keeps only the bare name.
  EXPECT_EQ(track.folder, disk);
  EXPECT_EQ(track.startFile, "Track 1.XM");
  EXPECT_FALSE(track.playlistFile);

  const PlayChoice list = choosePlay(disk + "/list.M3U8", std::nullopt);
  EXPECT_EQ(list.folder, disk);
  EXPECT_EQ(list.playlistFile, "list.M3U8");
  EXPECT_FALSE(list.startFile);

  const PlayChoice named = choosePlay(disk + "/looks like.mp3", std::nullopt);
  EXPECT_EQ(named.folder, disk + "/looks like.mp3") << "a folder is a folder whatever its name";

  const PlayChoice missing = choosePlay(disk + "/gone.xm", std::nullopt);
  // The whole sentence is compared, with the path as it was passed in, so new wording in
  // choosePlay has to be repeated here. A missing file gets this reason although its extension is
  // a playable one; the other reason is for a file that exists but is of the wrong kind.
  EXPECT_EQ(missing.problem, "cannot play " + disk + "/gone.xm: there is no such file or folder.");
  const PlayChoice other = choosePlay(disk + "/notes.txt", std::nullopt);
  EXPECT_EQ(other.problem, "cannot play " + disk + "/notes.txt: it is no folder, music file or M3U playlist.");

  EXPECT_EQ(choosePlay(std::nullopt, disk).folder, disk) << "no target: the program's folder when it is a disk";
}

TEST(PlayChoice, AFileNamedWithoutAFolderIsInTheWorkingFolder) {
  TempTree tree;
  tree.file("tune.ogg");
  // The working folder belongs to the whole process. It is put back right after the call, before
  // the expectations, so that no later test in this process starts in the temporary tree.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(tree.root());
  const PlayChoice choice = choosePlay("tune.ogg", std::nullopt);
  std::filesystem::current_path(before);
  EXPECT_EQ(choice.folder, ".");
  EXPECT_EQ(choice.startFile, "tune.ogg");
}

}  // namespace
}  // namespace larkspin::testing
