// Runs the built larkspin-kit binary (its path comes from the build).
#include "support/ShellRun.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace larkspin {
namespace {

using KitRun = testing::ShellRun;

// Runs `command` through the shell; stdout is captured, stderr discarded.
KitRun run(const std::string& command) { return testing::runShell(command + " 2>/dev/null"); }

// Quoted for the shell, so that blanks in the build path do not split it into several words.
std::string kit() { return std::string("'") + LARKSPIN_KIT_PATH + "'"; }

TEST(TracksCommand, PrintsPathTabTitleInPlayOrder) {
  testing::TempTree tree;
  for (const char* name : {"b.mp3", "Song.MP3", "track10.xm", "track2.xm", "README", ".mp3", "music/a.xm",
                           "music/live/c.it", "music/my.song.ogg", "music/list.m3u"})
    tree.file(name);
  tree.link("music/live/loop", "..");
  // Capitals sort before small letters, so Song.MP3 leads. The playlist file in music is neither
  // read nor printed, and the loop link adds no second copy of music.
  const std::string expected =
      "Song.MP3\tSong\n"
      "b.mp3\tb\n"
      "track2.xm\ttrack2\n"
      "track10.xm\ttrack10\n"
      "music/a.xm\ta\n"
      "music/my.song.ogg\tmy.song\n"
      "music/live/c.it\tc\n";
  const KitRun withFolder = run(kit() + " tracks '" + tree.root().string() + "'");
  EXPECT_EQ(withFolder.status, 0);
  EXPECT_EQ(withFolder.out, expected);

  // Paths are printed relative to the scanned folder, so both ways of naming it must give the same
  // text.
  const KitRun inFolder = run("cd '" + tree.root().string() + "' && " + kit() + " tracks");
  EXPECT_EQ(inFolder.status, 0);
  EXPECT_EQ(inFolder.out, expected);
}

TEST(TracksCommand, PrintsThePlaylistFileEntries) {
  testing::TempTree tree;
  tree.file("a.mp3");
  tree.file("Music/Outro.MP3");
  tree.file("disk.m3u", "#EXTM3U\r\n#EXTINF:215,Intro\r\nintro.xm\r\nmusic\\outro.mp3\r\nC:\\x.xm\r\n");
  const KitRun result = run(kit() + " tracks '" + tree.root().string() + "'");
  EXPECT_EQ(result.status, 0);
  // The paths the player would open: found on disk where they can be.
  EXPECT_EQ(result.out, "intro.xm\tIntro\nMusic/Outro.MP3\toutro.mp3\nC:/x.xm\tx.xm\n");
}

TEST(TracksCommand, EmptyListIsNoOutputAndSuccess) {
  testing::TempTree tree;
  tree.file("notes.txt");
  const KitRun result = run(kit() + " tracks '" + tree.root().string() + "'");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
}

TEST(TracksCommand, HelpAndBadArguments) {
  const KitRun help = run(kit() + " tracks --help");
  EXPECT_EQ(help.status, 0);
  // run() throws stderr away, so the usage text has to arrive on stdout.
  EXPECT_NE(help.out.find("usage: larkspin-kit tracks [DIR]"), std::string::npos);

  testing::TempTree tree;
  // TrackDiscovery itself gives an empty list for a missing root; the command has to tell this
  // apart from an empty folder, which succeeds.
  const KitRun missing = run(kit() + " tracks '" + (tree.root() / "missing").string() + "'");
  EXPECT_NE(missing.status, 0);
  EXPECT_EQ(missing.out, "");

  const KitRun tooMany = run(kit() + " tracks a b");
  // Wrong usage has an exit status of its own, 2, whereas a missing folder is only required to
  // give something other than 0.
  EXPECT_EQ(tooMany.status, 2);
  EXPECT_EQ(tooMany.out, "");
}

}  // namespace
}  // namespace larkspin
