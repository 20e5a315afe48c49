// larkspin-kit check: a folder with the faults a disk maker meets, each
// reported as what it is; the player's own order on a real folder; and the
// names a disk's file systems may not keep.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "MusicFixtures.h"
#include "music/FolderCheck.h"
#include "music/TrackNames.h"
#include "support/ShellRun.h"
#include "support/TempTree.h"

namespace larkspin::kit {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Contains;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

using KitRun = testing::ShellRun;

// Drops standard error, so the tests judge the command by its exit status and standard output.
KitRun run(const std::string& command) { return testing::runShell(command + " 2>/dev/null"); }

// The single quotes keep a path with blanks together as one shell argument.
std::string kit(const std::string& command, const std::string& folder) {
  return std::string("'") + LARKSPIN_KIT + "' " + command + " '" + folder + "'";
}

// Keeps the order of the notes but not their level, so ElementsAre on the result fixes both how
// many notes a track has and their sequence. Levels are checked separately where they matter.
std::vector<std::string> notesOf(const CheckedTrack& checked) {
  std::vector<std::string> texts;
  for (const CheckNote& note : checked.notes) texts.push_back(note.text);
  return texts;
}

// A quiet tone, its copy 12 dB louder behind a playlist entry spelled in
// other letters, a file that is no music, a module written to loop, one
// that ends, and a tone the playlist leaves out.
class FaultyFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing::writeTone(tree.root() / "01 tone.wav", 0.05));
    // 12 dB is a factor of 10^(12/20), about 3.98, so this tone has an amplitude near 0.199
    // against 0.05.
    ASSERT_TRUE(testing::writeTone(tree.root() / "02 tone loud.wav", 0.05 * std::pow(10.0, 12.0 / 20.0)));
    tree.file("03 broken.xm", std::string(4096, '\x55'));
    ASSERT_TRUE(testing::writeModule(tree.root() / "04 loops.mod", false));
    ASSERT_TRUE(testing::writeModule(tree.root() / "05 ends.mod", true));
    ASSERT_TRUE(testing::writeTone(tree.root() / "extra.wav", 0.05, 11.0));
  }
  // Uses CRLF line ends and spells the second entry unlike the file on disk. Leaving out the
  // broken entry removes the only error and keeps every cause of a warning.
  void writePlaylist(bool withBroken) {
    tree.file("disk.m3u", std::string("#EXTM3U\r\n01 tone.wav\r\n02 TONE LOUD.wav\r\n") +
                              (withBroken ? "03 broken.xm\r\n" : "") + "04 loops.mod\r\n05 ends.mod\r\n");
  }
  testing::TempTree tree;
};

TEST_F(FaultyFolder, ReportsEachFaultAsWhatItIsAndFailsOnlyForTheTrackThatDoesNotLoad) {
  writePlaylist(true);
  const FolderCheck check = checkFolder(tree.root().string(), {});
  EXPECT_EQ(check.playlistFile, "disk.m3u");
  ASSERT_EQ(check.tracks.size(), 5u);
  EXPECT_THAT(notesOf(check.tracks[0]), IsEmpty());
  // The misspelled entry is still found and measured, so it gets the loudness note as well as the
  // spelling note.
  EXPECT_THAT(notesOf(check.tracks[1]),
              ElementsAre(HasSubstr("writes \"02 TONE LOUD.wav\" for \"02 tone loud.wav\": found only with another "
                                    "letter case"),
                          HasSubstr("plays 12.0 LU louder than track 1")));
  EXPECT_THAT(notesOf(check.tracks[2]),
              ElementsAre("does not load: neither a stream nor a module this player can play"));
  EXPECT_EQ(check.tracks[2].notes[0].level, CheckNote::Level::Error);
  EXPECT_THAT(notesOf(check.tracks[3]),
              ElementsAre(HasSubstr("loops: it starts over at 0:23.0 while it still sounds")));
  EXPECT_THAT(notesOf(check.tracks[4]), IsEmpty()) << "a module that falls silent before its end does not loop";
  ASSERT_EQ(check.notes.size(), 1u);
  EXPECT_EQ(check.notes[0].text, "extra.wav lies beside the playlist, which leaves it out");
  EXPECT_EQ(check.errors, 1);
  // Two warnings come from track 2, one from the looping module and one from extra.wav, whose note
  // belongs to the folder rather than to a track.
  EXPECT_EQ(check.warnings, 4);

  // The same folder through the command line: one error is enough for exit status 1. The broken
  // file counts among the 5 tracks but not among the 4 that play.
  const KitRun withBroken = run(kit("check", tree.root().string()));
  EXPECT_EQ(withBroken.status, 1);
  EXPECT_THAT(withBroken.out, HasSubstr("error: does not load"));
  EXPECT_THAT(withBroken.out, HasSubstr("check: 5 tracks, 4 play, 1 error, 4 warnings"));
  writePlaylist(false);
  const KitRun without = run(kit("check", tree.root().string()));
  EXPECT_EQ(without.status, 0) << "warnings alone pass\n" << without.out;
  EXPECT_THAT(without.out, HasSubstr("warning: loops"));
  EXPECT_THAT(without.out, HasSubstr("warning: plays 12.0 LU louder"));
}

TEST_F(FaultyFolder, AnEntryThatNamesNothingFailsAndAStoredGainIsHeard) {
  // The gain line applies to the entry after it. It lifts the 0.05 tone by the 12 dB that
  // separates the two files, so track 2 no longer counts as louder. Plain LF line ends and a
  // missing #EXTM3U line are accepted too.
  tree.file("disk.m3u", "#LARKSPIN-GAIN:+12.00 dB\n01 tone.wav\n02 tone loud.wav\ngone.ogg\n");
  const FolderCheck check = checkFolder(tree.root().string(), {});
  ASSERT_EQ(check.tracks.size(), 3u);
  EXPECT_THAT(notesOf(check.tracks[0]), ElementsAre(HasSubstr("gain +12.00 dB from the playlist: heard at ")));
  EXPECT_THAT(notesOf(check.tracks[1]), IsEmpty()) << "heard as loud as the first, with its gain";
  // A missing file keeps its place in the track list and counts as an error, unlike the gain note
  // on track 1.
  EXPECT_THAT(notesOf(check.tracks[2]), ElementsAre("the playlist names \"gone.ogg\", which is not there"));
  EXPECT_EQ(check.errors, 1);
  EXPECT_EQ(run(kit("check", tree.root().string())).status, 1);
}

// Needs a file system that tells a.wav from A.WAV, since both must exist side by side. All three
// files hold the same tone, so a different path with equal bytes is a copy, while a repeated path
// is the same file.
TEST(CheckFolder, FindsDuplicatesAndNamesOnlyLetterCaseTellsApart) {
  const testing::TempTree tree;
  ASSERT_TRUE(testing::writeTone(tree.root() / "a.wav", 0.1));
  ASSERT_TRUE(testing::writeTone(tree.root() / "A.WAV", 0.1));
  ASSERT_TRUE(testing::writeTone(tree.root() / "b.wav", 0.1));
  tree.file("list.m3u", "a.wav\nb.wav\na.wav\nA.WAV\n");
  const FolderCheck check = checkFolder(tree.root().string(), {});
  ASSERT_EQ(check.tracks.size(), 4u);
  EXPECT_THAT(notesOf(check.tracks[1]), ElementsAre("a copy of track 1, byte for byte"));
  EXPECT_THAT(notesOf(check.tracks[2]), ElementsAre("the same file as track 1"));
  EXPECT_THAT(notesOf(check.tracks[3]), ElementsAre("a copy of track 1, byte for byte"));
  // Three files are equal, but only two names collide, and the playlist naming a.wav twice adds no
  // second note.
  ASSERT_EQ(check.notes.size(), 1u);
  EXPECT_EQ(check.notes[0].text, "A.WAV and a.wav differ only in letter case: Windows keeps one of them");
  EXPECT_EQ(check.errors, 0);
}

// Full scale is 1.0. The -6 dB gain halves 1.5 to about 0.75, so a.wav only gets the remark about
// unity. The gain does not carry over to b.wav, which stays at 1.3 and clips.
TEST(CheckFolder, ClippingIsAWarningUnlessTheStoredGainTakesItUnderFullScale) {
  const testing::TempTree tree;
  ASSERT_TRUE(testing::writeTone(tree.root() / "a.wav", 1.5));
  ASSERT_TRUE(testing::writeTone(tree.root() / "b.wav", 1.3));
  tree.file("list.m3u", "#LARKSPIN-GAIN:-6 dB\na.wav\nb.wav\n");
  const FolderCheck check = checkFolder(tree.root().string(), {});
  ASSERT_EQ(check.tracks.size(), 2u);
  EXPECT_THAT(notesOf(check.tracks[0]), Contains(HasSubstr("at unity it clips (")));
  // The unity remark has "clips (" and the warning "clips: ", so the colon tells the two apart.
  EXPECT_THAT(notesOf(check.tracks[0]), Not(Contains(HasSubstr("clips: "))));
  EXPECT_THAT(notesOf(check.tracks[1]), Contains(StartsWith("clips: ")));
  EXPECT_EQ(check.tracks[1].notes[0].level, CheckNote::Level::Warning);
}

// On a real folder of modules, check lists what the player plays, in the
// order larkspin-kit tracks gives.
TEST(CheckCommand, ListsARealFolderInThePlayersOrder) {
  // A fixed system path: the modules must be installed there, or the test fails at its first
  // assertion.
  const std::string folder = "/usr/share/games/gl-117/music";
  const KitRun tracks = run(kit("tracks", folder));
  ASSERT_EQ(tracks.status, 0);
  std::vector<std::string> expected;
  std::istringstream tracksLines(tracks.out);
  // The name is the first tab-separated column.
  for (std::string line; std::getline(tracksLines, line);) expected.push_back(line.substr(0, line.find('\t')));
  // Without a minimum, two empty lists would compare equal and the test would pass having checked
  // nothing.
  ASSERT_GE(expected.size(), 8u) << "gl-117-data's modules";

  const KitRun check = run(kit("check", folder));
  ASSERT_EQ(check.status, 0) << check.out;
  std::vector<std::string> listed;
  std::istringstream checkLines(check.out);
  for (std::string line; std::getline(checkLines, line);) {
    // The length test comes first so that line[2] exists. A summary such as "check: 5 tracks" has
    // a letter there and is skipped.
    if (line.size() < 4 || line[2] < '0' || line[2] > '9') continue;  // track rows start with their number
    EXPECT_THAT(line, HasSubstr("  module, ")) << "gl-117-data's tracks are modules, measured";
    // Takes the text after the last blank as the name, which works only while the file names
    // contain no blanks.
    listed.push_back(line.substr(line.rfind(' ') + 1));
  }
  EXPECT_EQ(listed, expected) << check.out;
  EXPECT_THAT(check.out, HasSubstr("in the player's order (no playlist)"));
}

// --- Names ---------------------------------------------------------------------------

struct NameCase {
  const char* path;
  std::vector<std::string> problems;  // a part of each problem's text
};

class NameProblems : public ::testing::TestWithParam<NameCase> {};

// The number of problems must match exactly, so an empty list means the name is accepted.
TEST_P(NameProblems, NameWhatAnotherSystemMayNotKeep) {
  const std::vector<std::string> problems = nameProblems(GetParam().path);
  // Must be an ASSERT: the loop below uses one index for both lists.
  ASSERT_EQ(problems.size(), GetParam().problems.size()) << ::testing::PrintToString(problems);
  for (std::size_t i = 0; i < problems.size(); ++i) EXPECT_THAT(problems[i], HasSubstr(GetParam().problems[i]));
}

// Each part between slashes is judged by itself, so "what?/x.ogg" and "music./a.xm" fail on their
// folder. Device names count with an extension and in either case, but com10 is not one. The bad
// UTF-8 covers a lone Latin-1 byte, an overlong slash (C0 AF), a surrogate (ED A0 80) and a
// sequence cut off after its lead byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, NameProblems,
    ::testing::Values(NameCase{"music/Stars (remix) #2.s3m", {}}, NameCase{"m\xC3\xBAsica/canci\xC3\xB3n.ogg", {}},
                      NameCase{"a:b.xm", {"':', which Windows does not allow"}}, NameCase{"what?/x.ogg", {"'?'"}},
                      NameCase{"back\\slash.xm", {"'\\'"}}, NameCase{"tab\there.xm", {"a control character"}},
                      NameCase{"music/nul.xm", {"device name"}}, NameCase{"COM1.ogg", {"device name"}},
                      NameCase{"com10.ogg", {}}, NameCase{"music./a.xm", {"ends in a dot"}},
                      NameCase{"a.xm ", {"ends in a dot or a blank"}}, NameCase{"caf\xE9.ogg", {"not UTF-8"}},
                      NameCase{"\xC0\xAF.ogg", {"not UTF-8"}}, NameCase{"\xED\xA0\x80.ogg", {"not UTF-8"}},
                      NameCase{"cut\xC3", {"not UTF-8"}}, NameCase{"a<b>.xm", {"'<'"}}));

// 200 is the last length accepted.
TEST(NameProblems, APathLongerThanTheDisksShareOfWindowsLimit) {
  EXPECT_THAT(nameProblems(std::string(200, 'a')), IsEmpty());
  EXPECT_THAT(nameProblems(std::string(201, 'a')), ElementsAre(HasSubstr("201 bytes long")));
}

TEST(TrackNames, SpellingOnDiskFindsEachPartAsListed) {
  const testing::TempTree tree;
  tree.file("Tunes/Live/Electro.S3M");
  tree.file("Tunes/live.xm");
  const std::string root = tree.root().string();
  EXPECT_EQ(spellingOnDisk(root, "Tunes/Live/Electro.S3M"), "Tunes/Live/Electro.S3M");
  // Backslashes also separate parts, and the answer comes back with forward slashes and the
  // letters used on disk.
  EXPECT_EQ(spellingOnDisk(root, "tunes\\LIVE\\electro.s3m"), "Tunes/Live/Electro.S3M");
  // The folder Live and the file live.xm lie side by side; the extension is part of the
  // comparison, so the file is found.
  EXPECT_EQ(spellingOnDisk(root, "TUNES/LIVE.XM"), "Tunes/live.xm");
  EXPECT_EQ(spellingOnDisk(root, "TUNES/LIVE.XM/x"), std::nullopt) << "a file is no folder";
  EXPECT_EQ(spellingOnDisk(root, "Tunes/none.xm"), std::nullopt);
  // Spellings are grouped by the whole path, folders included, and listed in the order given. The
  // repeated c.xm is one spelling, so it is no collision.
  EXPECT_THAT(caseCollisions({"a/B.xm", "a/b.xm", "c.xm", "A/b.XM", "c.xm"}),
              ElementsAre(ElementsAre("a/B.xm", "a/b.xm", "A/b.XM")));
}

}  // namespace
}  // namespace larkspin::kit
