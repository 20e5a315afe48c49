// Handles, memory files, disk files and their bounds.
#include "support/TempTree.h"
#include "vfs/VirtualFileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace larkspin {
namespace {

namespace fs = std::filesystem;
using testing::TempTree;

// A file below the tree, by its full path.
std::string fileIn(const TempTree& tree, const std::string& name, const std::string& content) {
  tree.file(name, content);
  return (tree.root() / name).string();
}

// This is a view and not a copy, so the string has to outlive every use of the span; the tests
// keep theirs in named variables.
std::span<const std::byte> bytesOf(const std::string& text) {
  return std::as_bytes(std::span(text.data(), text.size()));
}


TEST(FileSlots, SixteenHandlesThenNoneThenTheFreedOne) {
  VirtualFileSystem files;
  const std::string block(10, 'x');
  // Handles come out in order from 1, which leaves 0 free to mean failure.
  for (int expected = 1; expected <= kFileSlotCount; ++expected) EXPECT_EQ(files.openMemory(bytesOf(block)), expected);
  EXPECT_EQ(files.openMemory(bytesOf(block)), 0);
  // A disk path is refused in the same way as a memory block while all the slots are taken.
  EXPECT_EQ(files.open("/etc/hostname"), 0);
  files.close(7);
  EXPECT_EQ(files.openMemory(bytesOf(block)), 7);
}

TEST(FileSlots, MemoryReadsStopAtTheEndAndSeeksMayPassIt) {
  VirtualFileSystem files;
  const std::string block(100, 'm');
  const int h = files.openMemory(bytesOf(block));
  char buffer[64];
  // The answer is the position before the move: 0 here, and 100 in the later calls, once the read
  // has reached the end.
  EXPECT_EQ(files.seek(h, 90), 0);
  EXPECT_EQ(files.read(h, buffer, 50), 10);
  EXPECT_EQ(files.read(h, buffer, 50), 0);
  EXPECT_EQ(files.seek(h, -1), 100);  // reports, does not move
  EXPECT_EQ(files.seek(h, -1), 100);
  // This one does move, to 200, although it answers 100; the read that follows starts past the end
  // and gets nothing.
  EXPECT_EQ(files.seek(h, 200), 100);
  EXPECT_EQ(files.read(h, buffer, 10), 0);
  EXPECT_EQ(files.size(h), 100);
  EXPECT_EQ(files.read(h, buffer, -5), 0);
}

TEST(FileSlots, BadHandlesAnswerZeroAndChangeNothing) {
  VirtualFileSystem files;
  char buffer[4];
  // Two handles below the range, one above the sixteen slots, and one inside the range that was
  // never opened.
  for (int handle : {0, -1, 17, 3}) {
    EXPECT_EQ(files.size(handle), 0);
    EXPECT_EQ(files.read(handle, buffer, 4), 0);
    EXPECT_EQ(files.seek(handle, 0), 0);
    files.close(handle);
  }
  const std::string block = "abc";
  const int h = files.openMemory(bytesOf(block));
  files.close(h);
  EXPECT_EQ(files.size(h), 0);  // closed handles are bad handles
}

TEST(FileSlots, DiskFilesReadAndSeek) {
  TempTree folder;
  const std::string path = fileIn(folder, "song.m3u", "0123456789");
  VirtualFileSystem files;
  const int h = files.open(path);
  ASSERT_NE(h, 0);
  EXPECT_EQ(files.size(h), 10);
  char buffer[8] = {};
  EXPECT_EQ(files.seek(h, 6), 0);
  // Eight bytes are asked for, but from offset 6 only four of the ten are left.
  EXPECT_EQ(files.read(h, buffer, 8), 4);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(files.seek(h, -1), 10);
  // The second argument says which places to search, and the answer is the place where the name
  // was found, or 0.
  EXPECT_EQ(files.locate(path, FoundOnDisk), FoundOnDisk);
}

TEST(FileSlots, CapitalisedDiskNamesAreFoundAsWritten) {
  // Names are lowered before the disk is tried; on a file system that tells
  // capitals apart the name as written gets a second chance.
  TempTree folder;
  const std::string path = fileIn(folder, "Music/List.M3U", "x");
  VirtualFileSystem files;
  const int h = files.open(path);
  EXPECT_NE(h, 0);
  files.close(h);
  EXPECT_EQ(files.locate(path, FoundOnDisk), FoundOnDisk);
}

TEST(FileSlots, FoldersPipesMissingFilesAndOverlongNamesDoNotOpen) {
  TempTree folder;
  VirtualFileSystem files;
  // Named like an ordinary list, so the refusal has to come from the kind of file and not from its
  // name.
  const std::string pipe = (folder.root() / "list.m3u").string();
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(files.open(pipe), 0);  // and does not wait for a writer
  EXPECT_EQ(files.locate(pipe, FoundOnDisk), 0u);
  EXPECT_EQ(files.open(folder.root().string()), 0);
  EXPECT_EQ(files.locate(folder.root().string(), FoundOnDisk), 0u);
  EXPECT_EQ(files.open((folder.root() / "missing.tga").string()), 0);
  const std::string longName = fileIn(folder, std::string(250, 'n'), "x");
  // The name alone, at 250 letters, is short enough for common file systems to create; the folder
  // in front of it takes the whole path over 255, and that length is what gets refused.
  ASSERT_GT(longName.size(), 255u);
  EXPECT_EQ(files.open(longName), 0);
  EXPECT_FALSE(files.readWholeFile(longName).has_value());
}

}  // namespace
}  // namespace larkspin
