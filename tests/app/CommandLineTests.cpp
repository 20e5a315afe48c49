// The player's command line and the choice of the folder it plays.
#include "app/CommandLine.h"
#include "playlist/DiskFolder.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace larkspin::testing {
namespace {

using Action = PlayerCommandLine::Action;

TEST(CommandLine, ReadsAFolderHelpVersionAndRefusesTheRest) {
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
    EXPECT_EQ(line.action, c.action) << (c.arguments.empty() ? "(none)" : c.arguments.front());
    EXPECT_EQ(line.folder, c.folder);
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
    EXPECT_EQ(line.folder, c.folder);
  }
}

TEST(CommandLine, TheLightsAreLeftAloneByTheOptionOrTheEnvironment) {
  const PlayerCommandLine plain = parseCommandLine({});
  const std::vector<std::string_view> option{"--no-lights"};
  const PlayerCommandLine noLights = parseCommandLine(option);
  EXPECT_TRUE(keyboardLightsWanted(plain, nullptr));
  EXPECT_TRUE(keyboardLightsWanted(plain, ""));
  EXPECT_TRUE(keyboardLightsWanted(plain, "0"));
  EXPECT_FALSE(keyboardLightsWanted(plain, "1"));
  EXPECT_FALSE(keyboardLightsWanted(plain, "yes"));
  EXPECT_FALSE(keyboardLightsWanted(noLights, nullptr));
  EXPECT_FALSE(keyboardLightsWanted(noLights, "0"));
}

TEST(MusicFolder, AGivenFolderWinsThenAProgramFolderThatIsADiskThenTheWorkingFolder) {
  TempTree disk;
  disk.file("larkspin");
  disk.file("Track 1.XM");
  TempTree listDisk;
  listDisk.file("larkspin");
  listDisk.file("disk.m3u", "a.xm\n");
  TempTree buildFolder;  // a player beside other things, music only deeper down
  buildFolder.file("larkspin");
  buildFolder.file("data.pak");
  buildFolder.file("demo/a.xm");

  EXPECT_EQ(chooseMusicFolder("elsewhere", disk.root().string()), "elsewhere");
  EXPECT_EQ(chooseMusicFolder(std::nullopt, disk.root().string()), disk.root().string());
  EXPECT_EQ(chooseMusicFolder(std::nullopt, listDisk.root().string()), listDisk.root().string());
  EXPECT_EQ(chooseMusicFolder(std::nullopt, buildFolder.root().string()), ".");
  EXPECT_EQ(chooseMusicFolder(std::nullopt, std::nullopt), ".");
  EXPECT_EQ(chooseMusicFolder(std::nullopt, (disk.root() / "missing").string()), ".");
}

}  // namespace
}  // namespace larkspin::testing
