// Mounting PAK archives from memory and disk, lookups and refusals.
#include "PakBytes.h"
#include "support/TempTree.h"
#include "vfs/PakFormat.h"
#include "vfs/VirtualFileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace larkspin {
namespace {

using testing::PakBytes;
using testing::RawRecord;
namespace fs = std::filesystem;

// Mounts archives made with PakBytes and checks what the file layer answers for the names inside
// them. The fixture registers one format with one file system and collects the format's notices as
// text. Its mount helper stores the image before handing it over, and contents reads a whole file
// as text or gives a fixed marker when nothing can be read. Tests that need a clean archive table,
// or an archive file on disk, go to the file system directly.
class PakFormatTest : public ::testing::Test {
 protected:
  PakFormatTest() {
    // The handler writes into the fixture's own list, so it is good only while the fixture lives.
    // It receives the text first and the caption second, and stores them the other way round.
    pak.setNoticeHandler([this](std::string_view text, std::string_view caption) {
      notices.push_back(std::string(caption) + ": " + std::string(text));
    });
    EXPECT_TRUE(files.registerFormat(pak));
  }

  // Mounts a built image, which must outlive the mount, like the embedded one.
  bool mount(const std::string& name, const PakBytes& builder) {
    // When the outer vector grows it moves the inner ones, and their bytes stay where they are, so
    // images mounted earlier remain valid.
    images.push_back(builder.build());
    return files.mountByExtension(name, images.back());
  }

  std::string contents(std::string_view name) {
    const auto bytes = files.readWholeFile(name);
    return bytes ? testing::text(*bytes) : "<missing>";
  }

  PakFormat pak;
  VirtualFileSystem files;
  std::vector<std::vector<std::byte>> images;
  std::vector<std::string> notices;
};

TEST_F(PakFormatTest, EntriesAreFoundUnderTheBaseNameWhateverTheSpelling) {
  ASSERT_TRUE(mount("data.pak", PakBytes().add("b_close.tga", "CLOSE").add("cover.tga", "COVER")));
  EXPECT_EQ(contents("data/b_close.tga"), "CLOSE");
  EXPECT_EQ(contents("Data\\B_Close.TGA"), "CLOSE");
  EXPECT_EQ(contents("data//cover.tga"), "COVER");
  // The archive's base name is part of each path, so the bare entry name finds nothing.
  EXPECT_EQ(contents("cover.tga"), "<missing>");
  EntryLocation where;
  EXPECT_EQ(files.locate("DATA/COVER.TGA", FoundInArchive, &where), FoundInArchive);
  // Entries count from 1, and cover.tga was added second; formats and archives count from 0.
  EXPECT_EQ(where.entry, 2);
  EXPECT_EQ(where.formatIndex, 0);
  EXPECT_EQ(where.archiveIndex, 0);
  EXPECT_EQ(pak.entryCount(files.archive(0)), 2);
}

TEST_F(PakFormatTest, PrefixesComeFromTheArchiveName) {
  // Only the last extension is dropped, so the prefix is a.b and not a.
  ASSERT_TRUE(mount("a.b.pak", PakBytes().add("x.tga", "AB")));
  ASSERT_TRUE(mount("skins/data.pak", PakBytes().add("x.tga", "SKINS")));
  // Capitals are levelled in the archive's name and in its entries, and a backslash inside an
  // entry name separates folders like a slash.
  ASSERT_TRUE(mount("DATA.PAK", PakBytes().add("Skin\\Cover.TGA", "NESTED")));
  EXPECT_EQ(contents("a.b/x.tga"), "AB");
  EXPECT_EQ(contents("skins/data/x.tga"), "SKINS");
  EXPECT_EQ(contents("data/skin/cover.tga"), "NESTED");
}

TEST_F(PakFormatTest, FirstOfDuplicatesAndFirstMountedWin) {
  // The two names differ only in capitals, which makes them duplicates.
  ASSERT_TRUE(mount("data.pak", PakBytes().add("dup.txt", "first").add("DUP.TXT", "second")));
  ASSERT_TRUE(mount("data.pak", PakBytes().add("dup.txt", "later archive")));
  EXPECT_EQ(contents("data/dup.txt"), "first");
}

TEST_F(PakFormatTest, ArchivesHideDiskFilesOfTheSameName) {
  const testing::TempTree tree;
  const fs::path& folder = tree.root();
  tree.file("data/cover.tga", "DISK");
  tree.file("data/only-on-disk.txt", "ON DISK");
  // The image comes from memory and no data.pak exists in the folder; the path only supplies the
  // prefix. A name that the archive lacks is then looked for on the disk.
  ASSERT_TRUE(mount((folder / "data.pak").string(), PakBytes().add("cover.tga", "ARCHIVE")));
  EXPECT_EQ(contents((folder / "data" / "cover.tga").string()), "ARCHIVE");
  EXPECT_EQ(contents((folder / "data" / "only-on-disk.txt").string()), "ON DISK");
}

TEST_F(PakFormatTest, ArchivesOnDiskMountAndReadAgainPerEntry) {
  const testing::TempTree tree;
  const fs::path& folder = tree.root();
  const std::vector<std::byte> image = PakBytes().add("one.txt", "1").add("two.txt", "22").build();
  // The unnamed stream is destroyed at the end of this statement, which writes out and closes the
  // file before it is mounted.
  std::ofstream(folder / "disk.pak", std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                             static_cast<std::streamsize>(image.size()));
  ASSERT_TRUE(files.mountByExtension((folder / "disk.pak").string()));
  EXPECT_EQ(contents((folder / "disk" / "two.txt").string()), "22");
}

// A disk archive is reopened through the layer for every entry it reads.
// One whose entries hold its own name ("Dir/.pak" holding ".pak"), or an
// archive nested in it, must not be reopened from inside itself: that would
// recurse until the stack ran out.
TEST_F(PakFormatTest, ADiskArchiveIsNeverReopenedFromInsideItself) {
  const testing::TempTree tree;
  const std::string nested = testing::text(PakBytes().add("y.txt", "Y").build());
  // With nothing before the extension the prefix is Dir itself, so the entry .pak gets exactly the
  // path of the archive file that holds it.
  tree.file("Dir/.pak", testing::text(PakBytes().add(".pak", "SELF").add("x.txt", "X").add("b.pak", nested).build()));
  const std::string dir = (tree.root() / "Dir").string();
  ASSERT_TRUE(files.mountByExtension(dir + "/.pak"));
  ASSERT_TRUE(files.mountByExtension(dir + "/b.pak"));  // its bytes are the entry b.pak above
  EXPECT_EQ(contents(dir + "/x.txt"), "X");
  EXPECT_EQ(contents(dir + "/.pak"), "SELF") << "the entry hides the archive's own file";
  EXPECT_EQ(contents(dir + "/b/y.txt"), "Y");
  // With the file gone nothing is left to read the entries from.
  fs::remove(tree.root() / "Dir" / ".pak");
  EXPECT_EQ(contents(dir + "/x.txt"), "<missing>");
  EXPECT_EQ(contents(dir + "/b/y.txt"), "<missing>");
}

TEST_F(PakFormatTest, AnEntryStillOpensWithFifteenHandlesInUse) {
  ASSERT_TRUE(mount("data.pak", PakBytes().add("a.txt", "A")));
  const std::string block = "x";
  for (int i = 0; i < 15; ++i) ASSERT_NE(files.openMemory(std::as_bytes(std::span(block))), 0);
  const int h = files.open("data/a.txt");
  // The one handle left has to be enough: opening an entry of a mounted image cannot take a second
  // slot on the way.
  EXPECT_EQ(h, 16);
  EXPECT_EQ(files.size(h), 1);
}

TEST_F(PakFormatTest, PackedEntriesWarnOnEveryOpenAndReadEmpty) {
  // The sizes disagree, 2 bytes stored against 4000 unpacked, and that marks the entry as packed.
  ASSERT_TRUE(mount("data.pak", PakBytes().add(RawRecord{"packed.bin", "zz", -1, -1, -1, 4000})));
  for (int round = 1; round <= 2; ++round) {
    const int h = files.open("data/packed.bin");
    ASSERT_NE(h, 0);
    EXPECT_EQ(files.size(h), 0);
    char buffer[8];
    EXPECT_EQ(files.read(h, buffer, 8), 0);
    files.close(h);
    // Reading and closing add no notice, and the second round shows that the warning is repeated.
    EXPECT_EQ(notices.size(), static_cast<size_t>(round));
  }
  EXPECT_EQ(notices.front(), "ERROR: DCL Unsupported");
}

TEST_F(PakFormatTest, MalformedDirectoriesLeaveTheArchiveEmpty) {
  // Each case spoils one thing and lets build work out the rest. The name length of 200, for
  // example, stands in an image of only 20 + 16 + 1 + 1 = 38 bytes.
  const struct {
    const char* what;
    PakBytes archive;
  } cases[] = {
      {"bad magic", PakBytes().magic(0x12345678, 0x097DD4D3).add("a", "1")},
      {"second magic", PakBytes().magic(0x00006E71, 0).add("a", "1")},
      {"name of 256 bytes", PakBytes().add(std::string(256, 'n'), "1")},
      {"negative name length", PakBytes().add(RawRecord{"a", "1", -4})},
      {"name length past the end", PakBytes().add(RawRecord{"a", "1", 200})},
      {"count beyond the bytes", PakBytes().count(1000000).add("a", "1")},
      {"count of INT_MAX", PakBytes().count(0x7FFFFFFF).add("a", "1")},
  };
  for (const auto& c : cases) {
    // A new file system for each case, so that the single archive counted below is the one just
    // refused.
    VirtualFileSystem fresh;
    ASSERT_TRUE(fresh.registerFormat(pak));
    const std::vector<std::byte> image = c.archive.build();
    EXPECT_FALSE(fresh.mountByExtension("data.pak", image)) << c.what;
    EXPECT_EQ(fresh.archiveCount(), 1) << c.what;  // the record stays, empty
    EXPECT_EQ(fresh.open("data/a"), 0) << c.what;
  }
  VirtualFileSystem shortHeader;
  ASSERT_TRUE(shortHeader.registerFormat(pak));
  // Twelve bytes end inside the 20-byte header.
  const std::byte tooShort[12] = {};
  EXPECT_FALSE(shortHeader.mountByExtension("data.pak", tooShort));
}

TEST_F(PakFormatTest, BadEntriesReadAsMissingWhileTheirNeighboursWork) {
  // The directory itself is well formed, so the mount succeeds and only the entries with
  // impossible offsets, sizes or names are lost.
  ASSERT_TRUE(mount("data.pak", PakBytes()
                                    .add("good.txt", "GOOD")
                                    .add(RawRecord{"past-end.txt", "X", -1, 1 << 30})
                                    .add(RawRecord{"negative.txt", "X", -1, -8})
                                    .add(RawRecord{"too-big.txt", "X", -1, -1, 1 << 30, 1 << 30})
                                    .add(std::string(247, 'n'), "long")));  // "data/" + 247 > 251
  EXPECT_EQ(contents("data/good.txt"), "GOOD");
  EXPECT_EQ(contents("data/past-end.txt"), "<missing>");
  EXPECT_EQ(contents("data/negative.txt"), "<missing>");
  EXPECT_EQ(contents("data/too-big.txt"), "<missing>");
  EXPECT_EQ(files.locate("data/" + std::string(247, 'n'), FoundInArchive), 0u);
}

TEST_F(PakFormatTest, ANegativeOrZeroCountIsAnEmptyDirectory) {
  // Unlike a count that is too large, one of zero or less is accepted, and the mount reports
  // success.
  EXPECT_TRUE(mount("data.pak", PakBytes().count(-3)));
  EXPECT_TRUE(mount("data.pak", PakBytes().count(0)));
  EXPECT_EQ(pak.entryCount(files.archive(0)), 0);
}

TEST_F(PakFormatTest, LimitsOfTheTablesAreRefused) {
  std::vector<std::byte> image = PakBytes().add("a.txt", "A").build();
  // 252 letters and the extension make 256, one more than allowed.
  EXPECT_FALSE(files.mountByExtension(std::string(252, 'p') + ".pak", image));  // path over 255
  EXPECT_FALSE(files.mountByExtension("data.zip", image));                     // no such format
  // These refusals leave no record behind, whereas a malformed directory keeps an empty one.
  EXPECT_EQ(files.archiveCount(), 0);
  // Counting from 1 leaves one place free, which last.pak takes; the next mount is refused.
  for (int i = 1; i < kMaxArchives; ++i) ASSERT_TRUE(files.mountByExtension("data.pak", image));
  EXPECT_TRUE(files.mountByExtension("last.pak", image));
  EXPECT_FALSE(files.mountByExtension("extra.pak", image));
  EXPECT_EQ(files.archiveCount(), kMaxArchives);
  EXPECT_EQ(contents("last/a.txt"), "A");

  struct OtherFormat final : ArchiveFormat {};
  // Held through pointers, so each format keeps its address while the vector grows.
  std::vector<std::unique_ptr<OtherFormat>> others;
  // Starts at 1 because the fixture's own format already has a place.
  for (int i = 1; i < kMaxFormats; ++i) {
    others.push_back(std::make_unique<OtherFormat>());
    EXPECT_TRUE(files.registerFormat(*others.back()));
  }
  OtherFormat seventeenth;
  EXPECT_FALSE(files.registerFormat(seventeenth));
}

TEST_F(PakFormatTest, UnmountAllForgetsEveryArchive) {
  ASSERT_TRUE(mount("data.pak", PakBytes().add("a.txt", "A")));
  // The image is still held by the fixture, so the open below fails because the mount is gone and
  // not because the bytes are.
  files.unmountAll();
  EXPECT_EQ(files.archiveCount(), 0);
  EXPECT_EQ(files.open("data/a.txt"), 0);
}

}  // namespace
}  // namespace larkspin
