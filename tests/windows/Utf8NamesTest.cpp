// File names are UTF-8 inside the program; on Windows every place that
// reaches the disk must take them as such (the C runtime's narrow calls
// would read them in the ANSI code page and find nothing).
#include "engine/SoundEngine.h"
#include "playlist/FolderListing.h"
#include "playlist/TrackDiscovery.h"
#include "vfs/DiskFile.h"
#include "vfs/Utf8Path.h"
#include "vfs/VirtualFileSystem.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace larkspin {
namespace {

namespace fs = std::filesystem;

// Names no single ANSI code page holds all at once.
const std::string kFolderName = "M\xC3\xBAsica \xE6\x97\xA5\xE6\x9C\xAC";        // "Música 日本"
const std::string kWavName = "T\xC3\xB6n \xCE\xB1\xCE\xB2\xCE\xB3.wav";          // "Tön αβγ.wav"
const std::string kModuleName = "\xD0\x9C\xD0\xBE\xD0\xB4\xD1\x83\xD0\xBB\xD1\x8C 2.xm";  // "Модуль 2.xm"
const std::string kModuleSource = "/usr/share/games/frozen-bubble/snd/frozen-mainzik-2p.xm";

class Utf8Names : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps two runs at the same time out of each other's folder.
    root_ = fs::temp_directory_path() / ("larkspin-names-" + std::to_string(GetCurrentProcessId()));
    // An earlier process with the same number may have left its folder behind, and the copies
    // below throw if their target exists.
    fs::remove_all(root_);
    fs::create_directories(folder() / "sub");
    fs::copy_file(pathFromUtf8(std::string(LARKSPIN_ENGINE_FIXTURES) + "/tone-44k-stereo.wav"),
                  folder() / pathFromUtf8(kWavName));
    fs::copy_file(pathFromUtf8(kModuleSource), folder() / pathFromUtf8(kModuleName));
    std::ofstream(folder() / "track10.ogg") << "x";
  }
  void TearDown() override {
    // The error code form does not throw, so a file that cannot be removed does not fail a test
    // that has passed.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  [[nodiscard]] fs::path folder() const { return root_ / pathFromUtf8(kFolderName); }
  [[nodiscard]] std::string folderUtf8() const { return utf8FromPath(folder()); }
  [[nodiscard]] std::string inFolder(const std::string& name) const { return folderUtf8() + "/" + name; }

  fs::path root_;
};

TEST_F(Utf8Names, PathsRoundTripThroughUtf8) {
  EXPECT_EQ(utf8FromPath(pathFromUtf8(kFolderName)), kFolderName);
  // C3 opens a two-byte sequence and needs a byte from 80 to BF after it; 28 is an opening
  // bracket.
  EXPECT_TRUE(pathFromUtf8("\xC3\x28 broken").empty()) << "invalid UTF-8 gives no path";
}

TEST_F(Utf8Names, DiskFilesOpenByUtf8Name) {
  EXPECT_NE(openRegularFile(inFolder(kWavName)), nullptr);
  EXPECT_EQ(openRegularFile(folderUtf8()), nullptr) << "a folder is not a file";
  EXPECT_EQ(openRegularFile(inFolder("missing.wav")), nullptr);
  EXPECT_EQ(openRegularFile("\xC3\x28"), nullptr);

  VirtualFileSystem files;
  const int handle = files.open(inFolder(kWavName));
  // Zero is the handle of a failed open, so the size is asked only of a real one.
  ASSERT_NE(handle, 0);
  EXPECT_EQ(files.size(handle), static_cast<int32_t>(fs::file_size(folder() / pathFromUtf8(kWavName))));
  files.close(handle);
}

TEST_F(Utf8Names, FolderListingGivesUtf8NamesInNaturalOrder) {
  const auto entries = listFolder(folderUtf8());
  ASSERT_TRUE(entries.has_value());
  std::vector<std::string> names;
  for (const FolderEntry& entry : *entries) names.push_back(entry.name);
  // The capital T comes before the small s, and the Cyrillic name follows the Latin ones.
  EXPECT_EQ(names, (std::vector<std::string>{kWavName, "sub", "track10.ogg", kModuleName}));
  EXPECT_TRUE((*entries)[0].isRegular);
  EXPECT_TRUE((*entries)[1].isFolder);
  EXPECT_FALSE((*entries)[1].isRegular);
  EXPECT_FALSE(listFolder(inFolder("missing")).has_value());
}

TEST_F(Utf8Names, AFolderHasOneIdentityHoweverItIsNamed) {
  const auto direct = folderIdOf(inFolder("sub"));
  const auto roundabout = folderIdOf(inFolder("sub/../sub"));
  // Two empty results would also compare equal, so the first must be known to hold an identity
  // before the comparison means anything.
  ASSERT_TRUE(direct.has_value());
  EXPECT_EQ(direct, roundabout);
  EXPECT_NE(direct, folderIdOf(folderUtf8()));
  EXPECT_FALSE(folderIdOf(inFolder(kWavName)).has_value()) << "a file is no folder";
}

TEST_F(Utf8Names, StreamsAndModulesPlayFromUtf8Names) {
  // The offline engine is used, so the lengths can be checked without depending on a sound device.
  auto engine = engine::SoundEngine::offline();
  ASSERT_TRUE(engine->init(1, 44100));
  const ChannelHandle stream = engine->createStream(inFolder(kWavName));
  ASSERT_NE(stream, kNoChannel);
  EXPECT_GT(engine->streamLength(stream), 0u);
  const ChannelHandle module = engine->loadModule(inFolder(kModuleName));
  ASSERT_NE(module, kNoChannel);
  EXPECT_GT(engine->moduleLength(module), 0u);
}

TEST_F(Utf8Names, APlaylistInTheAnsiCodePageFindsItsAccentedFiles) {
  // Written by an older Windows program: "Café.xm" in Windows-1252, the
  // code page of a Western system (and of Wine's default locale).
  ASSERT_EQ(GetACP(), 1252u) << "the test's bytes are Windows-1252";
  // The file on disk has its true Unicode name, while the playlist below names it with the single
  // byte E9. They meet only if the list is converted from the code page.
  fs::copy_file(pathFromUtf8(kModuleSource), folder() / pathFromUtf8("Caf\xC3\xA9.xm"));
  // Binary mode keeps the line ends exactly as written. E9 followed by a space or a full stop is
  // not valid UTF-8, so these lines cannot be taken for it.
  std::ofstream(folder() / "disk.m3u", std::ios::binary) << "#EXTINF:60,Caf\xE9 au lait\r\nCaf\xE9.xm\r\n";
  Playlist playlist;
  std::vector<M3uEntry> entries;
  bool found = false;
  VirtualFileSystem files;
  // The results come back through the references passed in, so the playlist and the entries must
  // outlive the call.
  TrackDiscovery(files, playlist, entries, found, folderUtf8()).buildPlaylist();
  // The folder holds other tracks too, but only the one the list names is taken.
  ASSERT_EQ(playlist.size(), 1u);
  EXPECT_EQ(playlist[0].path, "Caf\xC3\xA9.xm");
  EXPECT_EQ(playlist[0].title, "Caf\xC3\xA9 au lait");
  auto engine = engine::SoundEngine::offline();
  ASSERT_TRUE(engine->init(1, 44100));
  // The playlist keeps the path relative to its folder, so the folder is put in front before
  // loading.
  EXPECT_NE(engine->loadModule(inFolder(playlist[0].path)), kNoChannel) << "it plays";
}

}  // namespace
}  // namespace larkspin
