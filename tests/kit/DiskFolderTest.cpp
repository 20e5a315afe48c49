// The parts of a disk folder: its music and playlist, its player carrying a
// skin, the libraries it brings, its launcher and name, and the folder
// appearing whole or not at all.
#include "disk/CarryingPlayer.h"
#include "disk/DiskLibraries.h"
#include "disk/DiskMusic.h"
#include "disk/DiskTexts.h"
#include "KitArgs.h"
#include "skin/PictureFiles.h"
#include "StagedOutput.h"
#include "platform/CarriedArchive.h"
#include "support/TempTree.h"
#include "vfs/PakBytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace larkspin::kit {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Path and title are joined by a space, so one ElementsAre checks the order, the place on the disk
// and the title of each track at once.
std::vector<std::string> placesOf(const DiskMusic& music) {
  std::vector<std::string> places;
  for (const DiskTrack& track : music.tracks) places.push_back(track.diskPath + " " + track.title);
  return places;
}

TEST(DiskMusic, WithoutAPlaylistTheTracksComeInThePlayersOrderBelowMusic) {
  testing::TempTree folder;
  // Plain text order would put track10 before track2 and live before both. The expected order
  // compares numbers by value and lists a folder's own files before those of its subfolders.
  // notes.txt is not music and drops out.
  folder.file("track10.ogg"), folder.file("track2.ogg"), folder.file("live/intro.xm"), folder.file("notes.txt");
  std::string problem;
  const std::optional<DiskMusic> music = planDiskMusic(folder.root(), problem);
  ASSERT_TRUE(music) << problem;
  EXPECT_FALSE(music->fromPlaylist);
  EXPECT_THAT(placesOf(*music),
              ElementsAre("music/track2.ogg track2", "music/track10.ogg track10", "music/live/intro.xm intro"));
  // Each line ends in CRLF, each length is given as -1, and the paths are relative to the folder
  // that holds music.
  EXPECT_EQ(diskPlaylist(*music),
            "#EXTM3U\r\n#EXTINF:-1,track2\r\nmusic/track2.ogg\r\n#EXTINF:-1,track10\r\nmusic/track10.ogg\r\n"
            "#EXTINF:-1,intro\r\nmusic/live/intro.xm\r\n");
}

TEST(DiskMusic, APlaylistSetsTheOrderAndTitlesAndEntriesOutsideTheFolderAreLeftOut) {
  testing::TempTree tree;
  tree.file("disk/b.ogg"), tree.file("disk/Tunes/A.XM"), tree.file("elsewhere/b.ogg"), tree.file("elsewhere/c.it");
  const std::string absolute = (tree.root() / "elsewhere/c.it").string();
  // The first entry reaches Tunes/A.XM although its slash and its case differ. The plain b.ogg has
  // no #EXTINF line of its own, so it must not inherit "Second"; its title is the file name with
  // its extension. The two entries in elsewhere name files that exist, so only their place can
  // rule them out.
  tree.file("disk/list.m3u", "#EXTM3U\n#EXTINF:5,Second\ntunes\\a.xm\nb.ogg\n../elsewhere/b.ogg\n" + absolute +
                                 "\n#EXTINF:5,Again\nb.ogg\n");
  std::string problem;
  const std::optional<DiskMusic> music = planDiskMusic(tree.root() / "disk", problem);
  ASSERT_TRUE(music) << problem;
  EXPECT_TRUE(music->fromPlaylist);
  // b.ogg is listed twice and stays two tracks with their own titles, both pointing at one path on
  // the disk.
  EXPECT_THAT(placesOf(*music), ElementsAre("music/Tunes/A.XM Second", "music/b.ogg b.ogg", "music/b.ogg Again"));
  ASSERT_EQ(music->leftOut.size(), 2u);
  EXPECT_EQ(music->leftOut[0].track, "../elsewhere/b.ogg");
  EXPECT_EQ(music->leftOut[1].track, absolute);
  testing::TempTree disk;
  ASSERT_TRUE(copyDiskMusic(*music, disk.root(), problem)) << problem;
  EXPECT_TRUE(fs::is_regular_file(disk.root() / "music/Tunes/A.XM"));
  // The repeated track needs no second, numbered copy, since both entries play music/b.ogg.
  EXPECT_FALSE(fs::exists(disk.root() / "music/2-b.ogg"));
}

TEST(DiskMusic, NoMusicOrAPlaylistNamingWhatIsNotThereIsRefused) {
  testing::TempTree tree;
  tree.file("empty/notes.txt");
  // here.ogg exists, yet one missing entry refuses the whole plan. An entry outside the folder is
  // merely reported in leftOut.
  tree.file("listed/list.m3u", "here.ogg\ngone.ogg\n");
  tree.file("listed/here.ogg");
  std::string problem;
  EXPECT_FALSE(planDiskMusic(tree.root() / "empty", problem));
  EXPECT_THAT(problem, HasSubstr("no music in it"));
  EXPECT_FALSE(planDiskMusic(tree.root() / "listed", problem));
  EXPECT_THAT(problem, HasSubstr("the playlist names gone.ogg, which is not there"));
  EXPECT_FALSE(planDiskMusic(tree.root() / "missing", problem));
  EXPECT_THAT(problem, HasSubstr("not a folder"));
}

TEST(DiskTexts, TheDiskIsNamedAfterItsTitle) {
  EXPECT_EQ(diskFileName("Night Songs"), "night-songs");
  // A run of other characters becomes one hyphen, and none is left at either end: " #" gives one,
  // ": " gives one, and the spaces and "!" around the title give nothing.
  EXPECT_EQ(diskFileName("  Mix #3: Über/Dub!  "), "mix-3-uber-dub");
  // Latin letters keep what they carry; other scripts, signs and broken
  // UTF-8 part words.
  EXPECT_EQ(diskFileName("Café Nights"), "cafe-nights");
  EXPECT_EQ(diskFileName("Café Nights — Ωmega"), "cafe-nights-mega");
  // Some letters turn into two, such as ß into ss and Œ into oe, so a name can have more letters
  // than its title.
  EXPECT_EQ(diskFileName("Straße Œuvre Łódź Ærø ſ"), "strasse-oeuvre-lodz-aero-s");
  // × and ÷ lie among the accented letters of Latin-1 but are signs, so they part words.
  EXPECT_EQ(diskFileName("2×3÷ŽŸ"), "2-3-zy");
  // A lead byte without its continuation, a sequence cut short, and two stray bytes. The letter
  // after each must survive, not be swallowed as part of the sequence. The literal is split
  // because b and c would otherwise be read as further hex digits.
  EXPECT_EQ(diskFileName("a\xC3" "b\xE2\x80" "c\xFF\x80" "d"), "a-b-c-d");
  // When no character can be kept, the name falls back to the one used for a disk without a title.
  EXPECT_EQ(diskFileName("Ωμέγα"), "larkspin");
  EXPECT_EQ(diskFileName(std::nullopt), "larkspin");
  EXPECT_EQ(diskFileName(std::string(60, 'a')), std::string(40, 'a'));
}

TEST(DiskTexts, TheLauncherStartsThePlayerInTheLaunchersOwnFolder) {
  const std::string entry = desktopEntry("Night \\ Songs", "night-songs");
  EXPECT_THAT(entry, HasSubstr("\nName=Night \\\\ Songs\n"));
  // Unescaped by the desktop: sh -c "cd \"\$(dirname \"\$0\")\" && exec ./night-songs" %k
  EXPECT_THAT(entry, HasSubstr("\nExec=sh -c \"cd \\\\\"\\\\$(dirname \\\\\"\\\\$0\\\\\")\\\\\" && exec "
                               "./night-songs\" %k\n"));
  EXPECT_TRUE(entry.starts_with("[Desktop Entry]\nType=Application\n"));
}

TEST(DiskLibraries, ADesktopsBaseStaysAndEverythingElseGoesIntoLib) {
  for (const char* base : {"libc.so.6", "ld-linux-x86-64.so.2", "libstdc++.so.6", "libgcc_s.so.1", "libX11.so.6",
                           "libxcb.so.1", "libXext.so.6", "libasound.so.2", "libm.so.6"}) {
    EXPECT_TRUE(isDesktopBase(base)) << base;
  }
  // A libX prefix does not decide it: libXext belongs to the base, while libXrandr and libXrender
  // are carried.
  for (const char* carried : {"libopenmpt.so.0", "libXrandr.so.2", "libz.so.1", "libsamplerate.so.0",
                              "libsndfile.so.1", "libXrender.so.1", "libcairo.so.2"}) {
    EXPECT_FALSE(isDesktopBase(carried)) << carried;
  }
}

// This test program links libraries beyond the base (libpng at least):
// they are copied under their sonames, the base ones are not.
TEST(DiskLibraries, TheLibrariesOfAProgramAreFoundAndCopied) {
  testing::TempTree disk;
  std::string problem;
  // On Linux this link names the running executable, so the test program serves as its own sample.
  const fs::path self = fs::read_symlink("/proc/self/exe");
  const std::optional<std::vector<SharedLibrary>> bundled = bundleLibraries(self, disk.root() / "lib", problem);
  ASSERT_TRUE(bundled) << problem;
  std::vector<std::string> names;
  for (const SharedLibrary& library : *bundled) names.push_back(library.soname);
  EXPECT_THAT(names, ::testing::Contains(::testing::StartsWith("libpng16.so")));
  EXPECT_THAT(names, ::testing::Not(::testing::Contains("libc.so.6")));
  for (const std::string& name : names) EXPECT_TRUE(fs::is_regular_file(disk.root() / "lib" / name)) << name;
  // Having the libraries in the folder is not enough; the program's run path must lead there as
  // well.
  EXPECT_FALSE(loadsFromFolder(self, disk.root() / "lib", problem)) << "no $ORIGIN/lib run path here";
  EXPECT_THAT(problem, HasSubstr("not from its lib folder"));
  disk.file("text", "not a program");
  EXPECT_FALSE(neededLibraries(disk.root() / "text", problem));
}

TEST(CarryingPlayer, TheCopyCarriesOneArchiveHoweverOftenItIsCarriedAgain) {
  testing::TempTree folder;
  // The literal is split after \x7F because E is a hex digit and would be taken into the escape.
  folder.file("player",
              "\x7F"
              "ELF the player's own bytes");
  // The archives differ in length and content, so a leftover of the first would show in the size
  // of disk2.
  const std::vector<std::byte> first = testing::PakBytes().add("cover.tga", "one").build();
  const std::vector<std::byte> second = testing::PakBytes().add("cover.tga", "two, longer").build();
  std::string problem;
  // Each copy starts from the one before, as a disk made from a disk's player.
  const auto carry = [&](const char* from, std::span<const std::byte> archive, const char* to) {
    // The old archive is cut off before the new one is written. Without this, disk2 would hold
    // both.
    const std::vector<std::byte> program = withoutCarriedArchive(*readFileBytes(folder.root() / from));
    return writeCarryingPlayer(program, archive, folder.root() / to, problem);
  };
  ASSERT_TRUE(carry("player", first, "disk1")) << problem;
  ASSERT_TRUE(carry("disk1", second, "disk2")) << problem;
  // An empty archive adds no trailer either: the result equals the original player byte for byte.
  ASSERT_TRUE(carry("disk2", {}, "plain")) << problem;
  EXPECT_EQ(readCarriedArchive(folder.root() / "disk1").bytes, first);
  EXPECT_EQ(readCarriedArchive(folder.root() / "disk2").bytes, second);
  EXPECT_EQ(fs::file_size(folder.root() / "disk2"),
            fs::file_size(folder.root() / "player") + second.size() + kCarriedTrailerSize);
  EXPECT_EQ(readFileBytes(folder.root() / "plain"), readFileBytes(folder.root() / "player"));
  struct stat status {};
  ASSERT_EQ(stat((folder.root() / "disk2").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0755u);
  EXPECT_FALSE(writeCarryingPlayer(first, first, folder.root() / "missing" / "x", problem));
  EXPECT_THAT(problem, HasSubstr("cannot be written"));
}

TEST(StagedTree, TheFolderAppearsWholeOrNotAtAllAndNeverOverAnothersFiles) {
  testing::TempTree parent;
  std::string problem;
  {
    const auto tree = StagedTree::create(parent.root() / "disk", problem);
    ASSERT_TRUE(tree) << problem;
    // The stream is a temporary, so the file is closed by the end of this statement.
    std::ofstream(tree->staging() / "file") << "x";
    EXPECT_FALSE(fs::exists(parent.root() / "disk"));
  }
  EXPECT_TRUE(fs::is_empty(parent.root())) << "a tree not committed leaves nothing";
  // The trailing slash leaves the path without a file name, yet the folder must still appear as
  // disk.
  const auto tree = StagedTree::create(parent.root() / "disk/", problem);
  ASSERT_TRUE(tree) << problem;
  std::ofstream(tree->staging() / "file") << "x";
  ASSERT_TRUE(tree->commit(problem)) << problem;
  EXPECT_TRUE(fs::is_regular_file(parent.root() / "disk/file"));
  EXPECT_FALSE(StagedTree::create(parent.root() / "disk", problem));
  EXPECT_THAT(problem, HasSubstr("already there and not an empty folder"));
  parent.folder("empty");
  // An existing folder is accepted as long as it is empty.
  EXPECT_TRUE(StagedTree::create(parent.root() / "empty", problem));
}

TEST(KitArgs, OptionsTakeTheirValueAnywhereAndUnknownOnesAreUsageErrors) {
  constexpr std::array<std::string_view, 2> kNames = {"--title", "--web"};
  const std::vector<std::string_view> given = {"out", "--title", "A", "--web", "w", "--title", "B"};
  const std::optional<OptionArgs> split = splitOptions(given, kNames);
  ASSERT_TRUE(split);
  EXPECT_THAT(split->positional, ElementsAre("out"));
  // When an option is repeated, its last value wins.
  EXPECT_EQ(split->value("--title"), "B");
  EXPECT_EQ(split->value("--music"), std::nullopt);
  // The first list ends before the value of --title, and the second uses a name that is not in
  // kNames.
  for (const std::vector<std::string_view>& wrong :
       {std::vector<std::string_view>{"out", "--title"}, std::vector<std::string_view>{"--colour", "red"}}) {
    EXPECT_FALSE(splitOptions(wrong, kNames));
  }
}

}  // namespace
}  // namespace larkspin::kit
