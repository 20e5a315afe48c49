// The kit keeps a maker's files safe: outputs are staged and never an
// input or a link's target, an interrupt leaves nothing behind, a picture's
// size is checked before it is decoded, a disk carries nothing from outside
// its music folder, and text from files reaches the terminal escaped.
#include "disk/DiskMusic.h"
#include "disk/DiskTexts.h"
#include "skin/PictureChecks.h"
#include "skin/PictureFiles.h"
#include "skin/SkinAssembly.h"
#include "StagedOutput.h"
#include "StagingFolder.h"
#include "StagingRegistry.h"
#include "TerminalText.h"
#include "support/TempTree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <set>
#include <sstream>

namespace larkspin::kit {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A file that cannot be opened gives an empty text, so the tests compare with texts that are not
// empty.
[[nodiscard]] std::string contentOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Everything below `folder`, '/' separated, sorted.
[[nodiscard]] std::vector<std::string> entriesBelow(const fs::path& folder) {
  std::vector<std::string> names;
  // The iterator lists a link to a folder but does not enter it, and lexically_relative works on
  // the names alone, so links appear under their own names.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    names.push_back(entry.path().lexically_relative(folder).generic_string());
  std::sort(names.begin(), names.end());
  return names;
}

// --- Staged outputs ----------------------------------------------------------

TEST(StagedFile, AnOutputThatIsAnInputALinkOrAFolderIsRefusedAndLeftAsItWas) {
  testing::TempTree tree;
  tree.file("song.wav", "the maker's music");
  tree.file("other.wav", "another file");
  tree.folder("folder");
  // A hard link is a second name of the same file. Comparing paths would miss it, so the check has
  // to compare the files themselves.
  ASSERT_EQ(::link((tree.root() / "song.wav").c_str(), (tree.root() / "second-name.wav").c_str()), 0);
  tree.link("link.wav", "other.wav");
  const std::vector<fs::path> inputs{tree.root() / "song.wav"};
  struct Case {
    const char* target;
    const char* says;
  };
  for (const Case& c : {Case{"song.wav", "the same file as the input"},
                        Case{"second-name.wav", "the same file as the input"},
                        Case{"link.wav", "a symbolic link; nothing is written through a link"},
                        Case{"folder", "a folder"}}) {
    std::string problem;
    EXPECT_FALSE(StagedFile::create(tree.root() / c.target, problem, inputs)) << c.target;
    EXPECT_THAT(problem, HasSubstr(c.says)) << c.target;
  }
  EXPECT_EQ(contentOf(tree.root() / "song.wav"), "the maker's music");
  EXPECT_EQ(contentOf(tree.root() / "other.wav"), "another file");
  EXPECT_THAT(entriesBelow(tree.root()),
              ElementsAre("folder", "link.wav", "other.wav", "second-name.wav", "song.wav"));
}

TEST(StagedFile, AStagedFileReplacesTheTargetOnlyWhenCommitted) {
  testing::TempTree tree;
  tree.file("out.pak", "old");
  std::string problem;
  {
    const auto out = StagedFile::create(tree.root() / "out.pak", problem);
    ASSERT_TRUE(out) << problem;
    // Writing goes to staging(), so the target keeps its old content until commit. The closing
    // brace drops the half-written file.
    std::ofstream(out->staging()) << "half";
    EXPECT_EQ(contentOf(tree.root() / "out.pak"), "old");
  }
  EXPECT_THAT(entriesBelow(tree.root()), ElementsAre("out.pak")) << "an uncommitted file leaves nothing";
  const auto out = StagedFile::create(tree.root() / "out.pak", problem);
  ASSERT_TRUE(out) << problem;
  std::ofstream(out->staging()) << "new";
  ASSERT_TRUE(out->commit(problem)) << problem;
  EXPECT_EQ(contentOf(tree.root() / "out.pak"), "new");
  // out is still alive here, so commit itself has removed the staging and does not leave that to
  // the destructor.
  EXPECT_THAT(entriesBelow(tree.root()), ElementsAre("out.pak"));
}

// A stale staging folder is one no run holds locked: a killed run's.
TEST(StagingFolder, ALaterRunRemovesStaleStagingOfItsOwnNameOnly) {
  testing::TempTree tree;
  // The first two are stale and must go: a folder and a plain file. The other three must stay, for
  // being locked, for belonging to another target and for a suffix that is not made of hex digits.
  tree.file(".out.pak.partial-0123456789abcdef/out.pak", "a killed run's");
  tree.file(".out.pak.partial-00000000000000ff", "an earlier kit's staged file");
  tree.file(".out.pak.partial-fedcba9876543210/out.pak", "a live run's");
  tree.file(".other.pak.partial-0123456789abcdef/other.pak", "another target's");
  tree.file(".out.pak.partial-notdigits/keep", "not a staging name");
  const fs::path live = tree.root() / ".out.pak.partial-fedcba9876543210";
  // A flock belongs to the open file description, so when make opens the folder anew it meets this
  // lock even inside one process. That lets the test play the other run, and the lock is held
  // until make has returned.
  const int held = ::open(live.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  std::string problem;
  const auto staging = StagingFolder::make(tree.root(), "out.pak", {}, problem);
  ::close(held);
  ASSERT_TRUE(staging) << problem;
  EXPECT_TRUE(StagingFolder::isStagingName(staging->path().filename().string(), "out.pak"));
  struct stat status {};
  ASSERT_EQ(::lstat(staging->path().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u) << "readable by its owner alone";
  std::vector<std::string> left = entriesBelow(tree.root());
  std::erase(left, staging->path().filename().string());
  EXPECT_THAT(left, ElementsAre(".other.pak.partial-0123456789abcdef", ".other.pak.partial-0123456789abcdef/other.pak",
                                ".out.pak.partial-fedcba9876543210", ".out.pak.partial-fedcba9876543210/out.pak",
                                ".out.pak.partial-notdigits", ".out.pak.partial-notdigits/keep"));
}

TEST(StagingFolder, AStagingNameIsNeverOneAlreadyThere) {
  testing::TempTree tree;
  std::string problem;
  std::set<std::string> names;
  // The folders stay alive together, so later names are chosen while the earlier ones still exist.
  std::vector<std::unique_ptr<StagingFolder>> held;
  for (int i = 0; i < 20; ++i) {
    held.push_back(StagingFolder::make(tree.root(), "x", {}, problem));
    ASSERT_TRUE(held.back()) << problem;
    names.insert(held.back()->path().filename().string());
  }
  EXPECT_EQ(names.size(), 20u);
}

// In a child process: stages the outputs of a frames, a disk and a file
// command, each with something written, then is interrupted.
[[noreturn]] void interruptWhileStaging(const fs::path& root, int signal) {
  std::string problem;
  const auto frames = StagedFolder::create(root / "frames", "frames", problem);
  const auto disk = StagedTree::create(root / "disk", problem);
  const auto file = StagedFile::create(root / "out.webp", problem);
  // Exit codes 3 and 4 both differ from death by signal, so the parent sees a failed setup or a
  // signal that did not kill as a failure.
  if (!frames || !disk || !file) std::_Exit(3);
  std::ofstream(frames->staging() / "frame-00000.png") << "x";
  std::ofstream(file->staging()) << "x";
  fs::create_directories(disk->staging() / "music/a/b/c");
  std::ofstream(disk->staging() / "music/a/b/c/track.xm") << "x";
  // The clean-up has to remove this link as an entry; following it would carry the removal into
  // the root of the file system.
  fs::create_symlink("/", disk->staging() / "music/link-to-root");
  ::raise(signal);
  std::_Exit(4);
}

TEST(StagingRegistry, AnInterruptRemovesTheStagingAndEndsByTheSameSignal) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    testing::TempTree tree;
    tree.file("keep.txt", "the maker's");
    // The child is ended by the signal and runs no destructors, so only the signal handling can
    // have removed its staging. Dying by the same signal, rather than exiting, lets a calling
    // shell see the interrupt.
    EXPECT_EXIT(interruptWhileStaging(tree.root(), signal), ::testing::KilledBySignal(signal), "");
    EXPECT_THAT(entriesBelow(tree.root()), ElementsAre("keep.txt")) << "signal " << signal;
  }
}

TEST(StagingRegistry, TheHandlersAreRestoredAndAnIgnoredSignalStaysIgnored) {
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGTERM, nullptr, &before), 0);
  // An ignored SIGHUP is what a command started under nohup inherits; taking it over would undo
  // that.
  const auto previousHup = std::signal(SIGHUP, SIG_IGN);
  testing::TempTree tree;
  {
    const LiveStaging live(tree.root() / "staging");
    EXPECT_TRUE(live.registered());
    struct sigaction during {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &during), 0);
    EXPECT_NE(during.sa_handler, before.sa_handler);
    ASSERT_EQ(::sigaction(SIGHUP, nullptr, &during), 0);
    EXPECT_EQ(during.sa_handler, SIG_IGN);
  }
  struct sigaction after {};
  ASSERT_EQ(::sigaction(SIGTERM, nullptr, &after), 0);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
  std::signal(SIGHUP, previousHup);
}

// --- Pictures: the size from the header, before decoding ------------------------

[[nodiscard]] std::vector<std::byte> bytesOf(const std::vector<uint8_t>& bytes) {
  std::vector<std::byte> out(bytes.size());
  std::transform(bytes.begin(), bytes.end(), out.begin(), [](uint8_t b) { return std::byte{b}; });
  return out;
}

// A run-length TGA of `side` x `side` pixels, all one colour: 128 pixels
// a packet, so a huge picture is a small file.
[[nodiscard]] std::vector<uint8_t> runLengthTga(int side, size_t packets) {
  // The 18 header bytes start as zero, so only the fields in use are set. Type 10 is run-length
  // true colour; the sizes go low byte first, so 8192 (0x2000) becomes 00 20.
  std::vector<uint8_t> bytes(18, 0);
  bytes[2] = 10;
  bytes[12] = static_cast<uint8_t>(side), bytes[13] = static_cast<uint8_t>(side >> 8);
  bytes[14] = static_cast<uint8_t>(side), bytes[15] = static_cast<uint8_t>(side >> 8);
  bytes[16] = 32;
  bytes[17] = 0x28;
  // In 0xFF the high bit marks a run and the other seven hold its length less one, 127 for 128
  // pixels; the four bytes after it are the colour.
  for (size_t i = 0; i < packets; ++i) bytes.insert(bytes.end(), {0xFF, 1, 2, 3, 0xFF});
  return bytes;
}

void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
}

[[nodiscard]] uint32_t crcOf(const uint8_t* bytes, size_t size) {
  // This is the CRC-32 that PNG uses. libpng refuses a header chunk whose checksum is wrong, so
  // without it the tests would meet that complaint instead of one about the size.
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= bytes[i];
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // mixed in without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A PNG whose header claims `width` x `height`, with a few bytes of data.
[[nodiscard]] std::vector<uint8_t> claimingPng(uint32_t width, uint32_t height) {
  std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  // PNG numbers go high byte first: 8000 is written as 00 00 1F 40.
  for (const uint32_t side : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(side >> shift));
  bytes.insert(bytes.end(), {8, 6, 0, 0, 0});
  // The checksum covers the chunk's type and data but not its length: it starts after 8 bytes of
  // signature and 4 of length and runs over 4 + 13 = 17 bytes.
  const uint32_t crc = crcOf(bytes.data() + 12, 17);
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(crc >> shift));
  bytes.insert(bytes.end(), {0, 0, 0, 2, 'I', 'D', 'A', 'T', 0x78, 0x9C, 0, 0, 0, 0});
  return bytes;
}

TEST(PictureSize, AHeadersSizeIsCheckedBeforeAnythingIsDecoded) {
  testing::TempTree folder;
  // Claims 8192 x 8192 and ends after a few packets: refused for its size,
  // not for the pixels it lacks (for which room was made before).
  writeBytes(folder.root() / "cover.tga", runLengthTga(8192, 3));
  writeBytes(folder.root() / "b_play.png", claimingPng(8000, 8000));
  writeBytes(folder.root() / "credits.png", claimingPng(254, 9000));
  std::vector<std::string> problems;
  const SkinFolder skin = readSkinFolder(folder.root(), problems);
  EXPECT_THAT(skin.pictures, IsEmpty());
  EXPECT_THAT(problems, ElementsAre("b_play.png is 8000 x 8000 pixels; its place in the skin needs 58 x 116 pixels",
                                    "cover.tga is 8192 x 8192 pixels; its place in the skin needs 430 x 248 pixels",
                                    "credits.png: a PNG picture of 254 x 9000 pixels"));
  std::string problem;
  EXPECT_FALSE(readPicture(folder.root() / "cover.tga", problem, exactSize(430, 248)));
  EXPECT_EQ(problem, "is 8192 x 8192 pixels; it must be 430 x 248 pixels");
  // The problem text leaves the file name out, so pictureProblem can put one in front; bands.tga
  // here is a name of the test's choosing, not the file read.
  EXPECT_EQ(pictureProblem("bands.tga", problem), "bands.tga is 8192 x 8192 pixels; it must be 430 x 248 pixels");
}

TEST(PictureSize, AHeaderClaimingMorePixelsThanTheFileHoldsMakesNoRoomForThem) {
  std::string problem;
  // decodeTga is given no size to require, so it must notice the shortage itself: one packet holds
  // 128 of the 67,108,864 pixels claimed.
  EXPECT_FALSE(decodeTga(bytesOf(runLengthTga(8192, 1)), problem));
  EXPECT_THAT(problem, HasSubstr("ends before its last pixel"));
  std::vector<uint8_t> raw = runLengthTga(8192, 0);
  // Type 2 is the uncompressed kind. 118 bytes leave 100 after the header, enough for 25 pixels of
  // four bytes.
  raw[2] = 2;
  raw.resize(118, 7);
  EXPECT_FALSE(decodeTga(bytesOf(raw), problem));
  EXPECT_THAT(problem, HasSubstr("ends before its last pixel"));
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressLimitWorks = false;  // the sanitizer reserves terabytes of address space
#else
constexpr bool kAddressLimitWorks = true;
#endif

// A whole 8192 x 8192 picture (2.6 MB of run-length packets; 512 MB once
// decoded) for a place of 430 x 248, read in a child whose address space
// is capped 256 MB above what it uses: the size is refused from the header.
TEST(PictureSize, APictureBombIsRefusedWithinAFewMegabytes) {
  testing::TempTree folder;
  writeBytes(folder.root() / "cover.tga", runLengthTga(8192, 8192 * 8192 / 128));
  // This runs in the child that EXPECT_EXIT starts, so the limit does not touch the other tests.
  // The exit code is what the parent learns: 0 for refused, 1 for another result, 2 for a limit
  // that could not be set.
  const auto readUnderCap = [&] {
    if (kAddressLimitWorks) {
      std::ifstream maps("/proc/self/statm");
      uint64_t pages = 0;
      maps >> pages;
      // The cap is added to what the process has mapped already, since a fixed limit could lie
      // below that. 256u << 20 is 256 MiB, half of what the decoded picture would take.
      const rlimit cap{pages * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE)) + (256u << 20), RLIM_INFINITY};
      if (::setrlimit(RLIMIT_AS, &cap) != 0) std::_Exit(2);
    }
    std::vector<std::string> problems;
    const SkinFolder skin = readSkinFolder(folder.root(), problems);
    const bool refused = skin.pictures.empty() && problems.size() == 1 &&
                         problems[0].find("is 8192 x 8192 pixels") != std::string::npos;
    std::_Exit(refused ? 0 : 1);
  };
  EXPECT_EXIT(readUnderCap(), ::testing::ExitedWithCode(0), "");
}

TEST(PictureSize, LibpngsWordsComeWithWhatTheyAreAbout) {
  testing::TempTree folder;
  // A width of zero is not allowed in PNG. The header's checksum is right, so the complaint is
  // about the width.
  std::vector<uint8_t> png = claimingPng(0, 248);
  writeBytes(folder.root() / "cover.png", png);
  std::vector<std::string> problems;
  (void)readSkinFolder(folder.root(), problems);
  EXPECT_THAT(problems, ElementsAre("cover.png: a damaged PNG picture: Invalid IHDR data"));
}

TEST(SkinFolder, ASettingsFileFarLargerThanAnyIsRefusedUnread) {
  testing::TempTree folder;
  folder.file("disk.ini", std::string(2 << 20, '#'));
  std::vector<std::string> problems;
  (void)readSkinFolder(folder.root(), problems);
  EXPECT_THAT(problems, ElementsAre("disk.ini is larger than 1 MiB"));
}

// --- A disk carries only the music folder's own files --------------------------

std::vector<std::string> carried(const DiskMusic& music) {
  std::vector<std::string> places;
  for (const DiskTrack& track : music.tracks) places.push_back(track.diskPath);
  return places;
}

std::vector<std::string> leftOut(const DiskMusic& music) {
  std::vector<std::string> names;
  for (const LeftOutTrack& track : music.leftOut) names.push_back(track.track + ": " + track.reason);
  return names;
}

TEST(DiskMusic, OnlyRegularFilesInsideTheFolderGoOnTheDiskAndTheRestIsNamed) {
  testing::TempTree tree;
  tree.file("private/secret.mp3", "private");
  tree.file("private/album/leaked.xm", "private");
  tree.file("music/song.xm", "music");
  tree.file("music/sub/real.it", "music");
  tree.file("music/empty.ogg", "");
  // The first link leads out of the folder, the second to a file inside it, the third nowhere, and
  // album is a linked folder whose file lies outside. Their extensions, or that of the file in
  // album, are those of music, so names alone would let them through.
  tree.link("music/outside.mp3", (tree.root() / "private/secret.mp3").string());
  tree.link("music/alias.it", "sub/real.it");
  tree.link("music/dangling.mod", "nowhere.mod");
  tree.link("music/album", (tree.root() / "private/album").string());
  // Opening a pipe nobody writes to would block, so it has to be recognised by its type before it
  // is read.
  ASSERT_EQ(::mkfifo((tree.root() / "music/pipe.mod").c_str(), 0600), 0);
  std::string problem;
  const std::optional<DiskMusic> music = planDiskMusic(tree.root() / "music", problem);
  ASSERT_TRUE(music) << problem;
  // The link inside and the file it leads to are one file, carried once.
  EXPECT_THAT(carried(*music), ElementsAre("music/alias.it", "music/song.xm", "music/alias.it"));
  EXPECT_THAT(
      leftOut(*music),
      ElementsAre("dangling.mod: a symbolic link that leads nowhere", "empty.ogg: empty (0 bytes), so it would not play",
                  "outside.mp3: a symbolic link that leads outside the music folder (to " +
                      (tree.root() / "private/secret.mp3").string() + ")",
                  "pipe.mod: a named pipe (FIFO), not a music file",
                  "album/leaked.xm: a symbolic link that leads outside the music folder (to " +
                      (tree.root() / "private/album/leaked.xm").string() + ")"));
  testing::TempTree disk;
  // Three tracks make two files: sub/real.it was planned as music/alias.it, the place its content
  // already had, so the copy has no music/sub.
  ASSERT_TRUE(copyDiskMusic(*music, disk.root(), problem)) << problem;
  EXPECT_THAT(entriesBelow(disk.root()), ElementsAre("music", "music/alias.it", "music/song.xm"));
  EXPECT_EQ(contentOf(disk.root() / "music/alias.it"), "music");
}

TEST(DiskMusic, APlaylistEntryThatLeavesTheFolderIsLeftOutWhereverItPoints) {
  testing::TempTree tree;
  tree.file("private/secret.ogg", "private");
  tree.file("music/a.xm", "music");
  const std::string absoluteOutside = (tree.root() / "private/secret.ogg").string();
  const std::string absoluteInside = (tree.root() / "music/a.xm").string();
  // An absolute path, a relative one and one that climbs seven levels before going down again all
  // lead to private/secret.ogg; the last three name a.xm plainly, absolutely and by leaving the
  // folder and coming back. What counts is where an entry ends, not how it is written.
  tree.file("music/list.m3u", "#EXTM3U\n" + absoluteOutside + "\n../private/secret.ogg\n../../../../../../.." +
                                  absoluteOutside + "\na.xm\n" + absoluteInside + "\n../music/a.xm\n");
  std::string problem;
  const std::optional<DiskMusic> music = planDiskMusic(tree.root() / "music", problem);
  ASSERT_TRUE(music) << problem;
  EXPECT_THAT(carried(*music), ElementsAre("music/a.xm", "music/a.xm", "music/a.xm"))
      << "entries that lead back inside are the file inside";
  ASSERT_EQ(music->leftOut.size(), 3u);
  for (const LeftOutTrack& track : music->leftOut)
    EXPECT_EQ(track.reason, "outside the music folder: a disk carries only what lies inside it") << track.track;
}

TEST(DiskMusic, AFolderWhoseEveryTrackIsLeftOutIsRefusedNamingThem) {
  testing::TempTree tree;
  tree.file("music/silent.ogg", "");
  std::string problem;
  // No plan is returned, so there is no leftOut to read and the problem text has to name the track
  // and its reason.
  EXPECT_FALSE(planDiskMusic(tree.root() / "music", problem));
  EXPECT_THAT(problem, HasSubstr("no track can go on the disk: silent.ogg (empty (0 bytes), so it would not play)"));
}

// --- Names and text -------------------------------------------------------------

TEST(DiskTexts, ThePlayersNameNeverCollidesWithTheDisksOwnFolders) {
  // The player lies beside the disk's music and lib folders, and a file cannot share a folder's
  // name. The title is compared after lowering its case, and only as a whole: Music Box keeps its
  // name.
  EXPECT_EQ(diskFileName("Music"), "music-player");
  EXPECT_EQ(diskFileName("LIB"), "lib-player");
  EXPECT_EQ(diskFileName("Music Box"), "music-box");
  EXPECT_EQ(diskFileName("Libretto"), "libretto");
}

TEST(DiskTexts, ATitleWithALineBreakStaysOneLineOfTheReadMe) {
  DiskMusic music;
  // The title holds a line break and an escape character; each becomes a space and the [31m after
  // it stays. In the playlist a raw break would start a new line, which a reader would take for a
  // track.
  music.tracks.push_back({"a.xm", 1, "music/a_b.xm", "first\nsecond\x1B[31m"});
  const std::string readme = listenerReadme({"Disk", "disk", "https://example.org", &music});
  EXPECT_THAT(readme, HasSubstr("\n  1. first second [31m\n"));
  EXPECT_THAT(diskPlaylist(music), HasSubstr("#EXTINF:-1,first second [31m\r\nmusic/a_b.xm\r\n"));
}

TEST(TerminalText, ControlCharactersAndBrokenUtf8AreShownEscaped) {
  struct Case {
    std::string given;
    std::string shown;
  };
  // Whole two-, three- and four-byte characters pass unchanged; control characters and broken
  // bytes appear as \x and two hex digits. Line breaks and tabs are among them, so a name stays on
  // one line. The text with a NUL needs its length, 4, because a string built from the pointer
  // alone would end at the NUL.
  for (const Case& c : {
           Case{"plain name.xm", "plain name.xm"},
           Case{"caf\xC3\xA9 \xE2\x99\xAB \xF0\x9F\x8E\xB5", "caf\xC3\xA9 \xE2\x99\xAB \xF0\x9F\x8E\xB5"},
           Case{"red\x1B[31m", "red\\x1b[31m"},
           Case{"two\nlines\ttab\r", "two\\x0alines\\x09tab\\x0d"},
           Case{std::string("nul\0", 4), "nul\\x00"},
           Case{"del\x7F", "del\\x7f"},
           Case{"c1 \xC2\x9B" "31m", "c1 \\xc2\\x9b31m"},  // U+009B, a terminal's CSI
           Case{"bad \xFF\xC3", "bad \\xff\\xc3"},
           Case{"overlong \xC0\xAF", "overlong \\xc0\\xaf"},
       }) {
    EXPECT_EQ(shown(c.given), c.shown);
  }
}

}  // namespace
}  // namespace larkspin::kit
