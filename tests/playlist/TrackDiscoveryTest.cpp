/*
 * Lays out small folder trees on disk and checks which tracks TrackDiscovery puts into the
 * playlist, in what order and under what titles. The fixture owns the tree and the state that
 * discovery fills: the playlist, the entries of the playlist file and the flag that one was found.
 * A test creates its files, calls build() and compares path and title pairs. A playlist file with
 * content in the root folder replaces the scan; otherwise the files of a folder come before its
 * sub-folders. Tests that run discovery a second time empty the playlist themselves in between.
 */
#include "playlist/TrackDiscovery.h"

#include "support/TempTree.h"
#include "vfs/VirtualFileSystem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

namespace larkspin {
namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;

// googletest makes a new fixture for each test, so neither files nor playlist state carry over
// from one to the next.
class TrackDiscoveryTest : public ::testing::Test {
 protected:
  // Builds the list for `root` (the tree's root when empty) into the three
  // pieces of state the application keeps.
  Lines build(std::string root = {}) {
    if (root.empty()) root = tree.root().string();
    // The discovery object lives only for this statement; its results stay in the fixture's
    // members, where the tests look at them afterwards.
    TrackDiscovery(fileSystem, playlist, m3uEntries, m3uFound, root).buildPlaylist();
    Lines lines;
    for (const Track& track : playlist) {
      EXPECT_EQ(track.isStream, 0);
      EXPECT_EQ(track.length, 0u);
      lines.emplace_back(track.path, track.title);
    }
    return lines;
  }

  testing::TempTree tree;
  VirtualFileSystem fileSystem;
  Playlist playlist;
  std::vector<M3uEntry> m3uEntries;
  bool m3uFound = false;
};

// The order is depth first: music's own files, then music/live, then music/live/deeper, and zz
// only once music is finished. Digits count by value, so a2 precedes a10.
TEST_F(TrackDiscoveryTest, FilesComeBeforeSubFoldersAtEveryDepthInNaturalOrder) {
  for (const char* name : {"b.mp3", "a10.wav", "a2.wav", "music/live/c.it", "music/z.ogg", "music/a.xm",
                           "zz/1.mod", "aa/x.s3m", "music/live/deeper/d.xm", "music/track10.xm",
                           "music/track2.xm"})
    tree.file(name);
  const Lines expected = {
      {"a2.wav", "a2"},
      {"a10.wav", "a10"},
      {"b.mp3", "b"},
      {"aa/x.s3m", "x"},
      {"music/a.xm", "a"},
      {"music/track2.xm", "track2"},
      {"music/track10.xm", "track10"},
      {"music/z.ogg", "z"},
      {"music/live/c.it", "c"},
      {"music/live/deeper/d.xm", "d"},
      {"zz/1.mod", "1"},
  };
  EXPECT_EQ(build(), expected);
  EXPECT_FALSE(m3uFound);
  EXPECT_TRUE(m3uEntries.empty());
}

TEST_F(TrackDiscoveryTest, NamesWithoutAMusicExtensionArePassedOver) {
  // A leading dot alone starts no extension, "a." has an empty one, and of "a.mp3.bak" only the
  // last part counts.
  for (const char* name : {".mp3", "README", ".profile", "a.", "notes.txt", "a.mp3.bak", "sub/.xm"}) tree.file(name);
  tree.folder("empty");
  EXPECT_TRUE(build().empty());
}

TEST_F(TrackDiscoveryTest, PathKeepsTheListedSpellingAndTitleDropsTheExtension) {
  tree.file("Song.MP3");
  tree.file("my.song.ogg");
  tree.file("Sub Dir/Ünïcode.S3M");
  // These bytes are not UTF-8. A scanned name keeps its bytes in both path and title, and 0xFF
  // sorts as an unsigned byte, after the "m" of my.song.ogg.
  tree.file("\xff\xfe raw.mod");
  const Lines expected = {
      {"Song.MP3", "Song"},
      {"my.song.ogg", "my.song"},
      {"\xff\xfe raw.mod", "\xff\xfe raw"},
      {"Sub Dir/Ünïcode.S3M", "Ünïcode"},
  };
  EXPECT_EQ(build(), expected);
}

TEST_F(TrackDiscoveryTest, PlaylistFileReplacesEverythingFound) {
  tree.file("a.mp3");  // listed before the playlist file: dropped
  tree.file("List.M3U", "#EXTM3U\n#EXTINF:215,Intro\nintro.xm\nmusic/outro.mp3\nintro.xm\n");
  tree.file("z.mp3");
  tree.file("sub/b.xm");
  // The entries need not exist on disk, as none of these do, and a repeated one stays. Only the
  // first intro.xm has the title "Intro", which is used up there.
  const Lines expected = {{"intro.xm", "Intro"}, {"music/outro.mp3", "outro.mp3"}, {"intro.xm", "intro.xm"}};
  EXPECT_EQ(build(), expected);
  EXPECT_TRUE(m3uFound);
  EXPECT_EQ(m3uEntries.size(), 3u);
}

TEST_F(TrackDiscoveryTest, PlaylistFileWithoutEntriesGivesAnEmptyList) {
  tree.file("a.mp3");
  // The file has content, so it counts as found, yet its only path lacks a line feed and is
  // dropped. The scan does not step in for it.
  tree.file("list.m3u", "#EXTM3U\nno-line-feed.xm");
  tree.file("sub/b.xm");
  EXPECT_TRUE(build().empty());
  EXPECT_TRUE(m3uFound);
}

TEST_F(TrackDiscoveryTest, OnlyTheFirstPlaylistFileIsRead) {
  tree.file("a.m3u", "first.xm\n");
  tree.file("b.m3u", "second.xm\n");
  EXPECT_EQ(build(), (Lines{{"first.xm", "first.xm"}}));
}

TEST_F(TrackDiscoveryTest, EmptyOrUnreadablePlaylistFilesArePassedOver) {
  tree.file("a.m3u", "");
  tree.link("b.m3u", "nowhere.m3u");  // cannot be opened
  // Opening a pipe for reading waits for a writer, and none comes here, so a discovery that opened
  // it would hang the test instead of failing it.
  ASSERT_EQ(mkfifo((tree.root() / "b2.m3u").c_str(), 0600), 0);  // opening it would block
  tree.file("c.mp3");
  tree.file("d.mp3");
  tree.file("sub/e.xm");
  EXPECT_EQ(build(), (Lines{{"c.mp3", "c"}, {"d.mp3", "d"}, {"sub/e.xm", "e"}}));
  EXPECT_FALSE(m3uFound);

  // A later non-empty one still takes over.
  tree.file("e.m3u", "x.xm\n");
  // Still holds the three tracks of the first build, which would otherwise be compared along with
  // the new one.
  playlist.clear();
  EXPECT_EQ(build(), (Lines{{"x.xm", "x.xm"}}));
}

TEST_F(TrackDiscoveryTest, PlaylistFileInASubFolderHasNoEffect) {
  tree.file("b.mp3");
  tree.file("music/list.m3u", "elsewhere.xm\n");
  tree.file("music/z.xm");
  EXPECT_EQ(build(), (Lines{{"b.mp3", "b"}, {"music/z.xm", "z"}}));
  EXPECT_FALSE(m3uFound);
}

TEST_F(TrackDiscoveryTest, BuildClearsTheFoundFlagFirst) {
  tree.file("a.mp3");
  // Stands for a flag left over from an earlier build that did read a playlist file.
  m3uFound = true;
  EXPECT_EQ(build(), (Lines{{"a.mp3", "a"}}));
  EXPECT_FALSE(m3uFound);
}

TEST_F(TrackDiscoveryTest, LinkLoopsAndRepeatedFoldersAreScannedOnce) {
  tree.file("a.mp3");
  tree.file("music/b.xm");
  tree.file("music/sub/c.it");
  tree.link("music/sub/up", "..");       // a loop back to music
  tree.link("music/sub/self", ".");      // a loop onto itself
  tree.link("music/sub/top", "../..");   // a loop to the root
  tree.link("again", "music");           // the same real folder, listed before "music"
  tree.link("song.ogg", "music/b.xm");   // a link to a file is a file
  tree.link("gone", "missing-folder");   // a dangling link is a file of no kind
  // Folders are told apart by what they really are, not by path. "again" sorts before "music", so
  // its spelling is the one the tracks get and "music" is skipped when its turn comes. Files are
  // not matched this way: song.ogg and again/b.xm are the same file and both appear.
  const Lines expected = {
      {"a.mp3", "a"},
      {"song.ogg", "song"},
      {"again/b.xm", "b"},
      {"again/sub/c.it", "c"},
  };
  EXPECT_EQ(build(), expected);
}

TEST_F(TrackDiscoveryTest, PathsTooLongForATrackAreLeftOutAndLongTitlesCut) {
  const std::string folder(200, 'd');
  const std::string name = std::string(57, 'f') + "\xC3\xA9" + ".mp3";  // 63 bytes: 264 with the folder
  tree.file(folder + "/" + name);
  tree.file(folder + "/short.mp3");
  // 260 bytes: a cut at 259 would split the last character, so it goes as a whole and 258 bytes
  // remain.
  const std::string longTitle = std::string(258, 't') + "\xC3\xA9";
  tree.file("list.m3u", "#EXTINF:1," + longTitle + "\n" + std::string(300, 'p') + "\n#EXTINF:1," + longTitle +
                            "\nkept.xm\n");
  // The file is found by the scan, the playlist file is not read: check both.
  tree.file("sub/" + name);

  const Lines fromPlaylist = build();
  EXPECT_EQ(fromPlaylist, (Lines{{"kept.xm", std::string(258, 't')}})) << "a cut path would name another file";
  EXPECT_EQ(m3uEntries[0].title, longTitle);  // the entries themselves are kept whole

  // With the playlist file gone the same tree is scanned. The path of 200 + 1 + 63 = 264 bytes is
  // left out, while the same name under "sub/" takes 67 and stays.
  std::filesystem::remove(tree.root() / "list.m3u");
  playlist.clear();
  const Lines scanned = build();
  EXPECT_EQ(scanned, (Lines{{folder + "/short.mp3", "short"}, {"sub/" + name, std::string(57, 'f') + "\xC3\xA9"}}));
}

// --- Playlists written on other systems ------------------------------------------

TEST_F(TrackDiscoveryTest, BackslashesAndOtherLetterCaseFindTheFile) {
  tree.file("Tunes/Song.XM");
  tree.file("Tunes/Live/Intro.ogg");
  tree.file("a\\b.mod");  // a real name with a backslash is taken as written
  tree.file("disk.m3u",
            "#EXTM3U\r\n#EXTINF:1,One\r\nTunes\\Song.XM\r\ntunes\\song.xm\r\nTUNES/live\\INTRO.OGG\r\na\\b.mod\r\n"
            "Tunes\\Missing.xm\r\n");
  // The path takes the spelling found on disk, but the title comes from the entry as written:
  // tunes\song.xm gives Tunes/Song.XM titled "song.xm". An entry that is not found stays in the
  // list, with slashes for its backslashes.
  EXPECT_EQ(build(), (Lines{{"Tunes/Song.XM", "One"},
                            {"Tunes/Song.XM", "song.xm"},
                            {"Tunes/Live/Intro.ogg", "INTRO.OGG"},
                            {"a\\b.mod", "b.mod"},
                            {"Tunes/Missing.xm", "Missing.xm"}}));
}

TEST_F(TrackDiscoveryTest, OfNamesThatDifferOnlyInCaseTheFirstInSortedOrderWins) {
  tree.file("Music/a.xm");
  tree.file("music/a.xm");
  tree.file("MUSIC");  // a file cannot be a folder on the way
  tree.file("list.m3u8", "mUsIc\\A.xm\n");
  // Bytewise the order is MUSIC, Music, music. The first is a file and cannot lead to a.xm, so
  // Music wins. The tree needs a file system that keeps the three names apart.
  EXPECT_EQ(build(), (Lines{{"Music/a.xm", "A.xm"}}));
}

TEST_F(TrackDiscoveryTest, AnM3u8ListIsReadLikeAnM3u) {
  tree.file("song.ogg");
  tree.file("disk.M3U8", "\xEF\xBB\xBF#EXTM3U\n#EXTINF:1,Caf\xC3\xA9\nsong.ogg\n");
  EXPECT_EQ(build(), (Lines{{"song.ogg", "Caf\xC3\xA9"}}));
}

TEST_F(TrackDiscoveryTest, AnEntryInWindows1252FindsItsFileNamedInUtf8) {
  tree.file("Caf\xC3\xA9.xm");
  tree.file("disk.m3u", "#EXTINF:60,Caf\xE9 au lait\r\nCaf\xE9.xm\r\nna\xEFve.ogg\r\n");
  // The byte E9 becomes C3 A9 before the name is matched, and the title is converted likewise. The
  // second entry has no file and is still listed in UTF-8.
  EXPECT_EQ(build(), (Lines{{"Caf\xC3\xA9.xm", "Caf\xC3\xA9 au lait"}, {"na\xC3\xAFve.ogg", "na\xC3\xAFve.ogg"}}));
}

TEST_F(TrackDiscoveryTest, AnEntryOfRawBytesStillNamesAFileOfThoseBytes) {
  tree.file("Caf\xE9.mod");  // a POSIX name may be any bytes
  tree.file("disk.m3u", "Caf\xE9.mod\n");
  // The path keeps the raw byte, without which the file could not be opened; only the title is
  // converted.
  EXPECT_EQ(build(), (Lines{{"Caf\xE9.mod", "Caf\xC3\xA9.mod"}}));
}

TEST_F(TrackDiscoveryTest, AChosenPlaylistIsReadInPlaceOfTheScan) {
  tree.file("a.ogg");
  tree.file("b.ogg");
  tree.file("1.m3u", "a.ogg\n");
  tree.file("2.m3u", "b.ogg\n");
  // A scan would have taken 1.m3u, the first in order.
  TrackDiscovery(fileSystem, playlist, m3uEntries, m3uFound, tree.root().string()).buildFromPlaylist("2.m3u");
  ASSERT_EQ(playlist.size(), 1u);
  EXPECT_EQ(playlist[0].path, "b.ogg");
  EXPECT_TRUE(m3uFound);
  playlist.clear();
  // Reports failure through the flag, which the call before had set, and does not fall back to the
  // scan.
  TrackDiscovery(fileSystem, playlist, m3uEntries, m3uFound, tree.root().string()).buildFromPlaylist("a.ogg");
  EXPECT_TRUE(playlist.empty()) << "a music file is no list";
  EXPECT_FALSE(m3uFound);
}

TEST_F(TrackDiscoveryTest, MissingRootGivesAnEmptyList) {
  EXPECT_TRUE(build((tree.root() / "missing").string()).empty());
}

// The player scans "." and opens the playlist file by its bare name.
TEST_F(TrackDiscoveryTest, WorkingFolderIsTheDefaultRoot) {
  tree.file("list.m3u", "#EXTINF:1,One\nmusic/one.xm\n");
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(tree.root());
  Lines lines;
  // Leaves the root out, which build() cannot do. The resulting paths carry no "./" in front.
  TrackDiscovery(fileSystem, playlist, m3uEntries, m3uFound).buildPlaylist();
  for (const Track& track : playlist) lines.emplace_back(track.path, track.title);
  // The working folder belongs to the whole process, so it is put back before the check; later
  // tests would inherit it.
  std::filesystem::current_path(previous);
  EXPECT_EQ(lines, (Lines{{"music/one.xm", "One"}}));
}

}  // namespace
}  // namespace larkspin
