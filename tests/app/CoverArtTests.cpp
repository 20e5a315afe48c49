// The cover as the desktop's media widget gets it: a PNG any reader takes
// (read back here through libpng), a file that lives exactly as long as
// its owner, and file:// addresses that survive any file name.
#include "app/CoverArtFile.h"
#include "app/StoredPng.h"
#include "support/TempTree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace larkspin {
namespace {

using ::testing::ElementsAreArray;

// A PNG held in memory as straight R, G, B, A bytes; empty when libpng
// refuses it.
std::vector<uint8_t> decode(const std::vector<uint8_t>& file, uint32_t& width, uint32_t& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, file.data(), file.size()) == 0) return {};
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return {};
  }
  width = image.width;
  height = image.height;
  return pixels;
}

TEST(StoredPng, AnyReaderGetsTheStraightColoursBack) {
  // Premultiplied the skin's way, (c * a) >> 8: opaque 0x11, 0x21, 0x31
  // became 0x10, 0x20, 0x30; 0x80 at half alpha 0x40; fully transparent;
  // white; dim; nearly opaque 0xFF, 0xFE, 0xFD.
  const std::vector<uint32_t> picture{0xFF102030u, 0x80404040u, 0x00000000u, 0xFFFEFEFEu, 0x40010203u, 0xFEFDFCFBu};
  uint32_t width = 0;
  uint32_t height = 0;
  const std::vector<uint8_t> rgba = decode(storedPng({picture, 3, 2}, true), width, height);
  EXPECT_EQ(width, 3u);
  EXPECT_EQ(height, 2u);
  EXPECT_THAT(rgba, ElementsAreArray({0x11, 0x21, 0x31, 0xFF, 0x80, 0x80, 0x80, 0x80, 0, 0, 0, 0,  //
                                      0xFF, 0xFF, 0xFF, 0xFF, 0x04, 0x08, 0x0C, 0x40, 0xFF, 0xFE, 0xFD, 0xFE}));
  // Straight pixels pass as they are.
  const std::vector<uint8_t> straight = decode(storedPng({picture, 3, 2}, false), width, height);
  EXPECT_THAT(std::vector<uint8_t>(straight.begin() + 4, straight.begin() + 8), ElementsAreArray({0x40, 0x40, 0x40, 0x80}));
}

TEST(StoredPng, APictureLargerThanOneStoredBlockIsWhole) {
  // 430 x 248, the cover's size: 427,000 bytes of scanlines, seven blocks.
  std::vector<uint32_t> picture(430u * 248u);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
  uint32_t width = 0;
  uint32_t height = 0;
  const std::vector<uint8_t> rgba = decode(storedPng({picture, 430, 248}, false), width, height);
  ASSERT_EQ(rgba.size(), picture.size() * 4);
  size_t wrong = 0;
  for (size_t i = 0; i < picture.size(); ++i) {
    const uint32_t p = picture[i];
    wrong += rgba[i * 4] != ((p >> 16) & 0xFF) || rgba[i * 4 + 1] != ((p >> 8) & 0xFF) || rgba[i * 4 + 2] != (p & 0xFF);
  }
  EXPECT_EQ(wrong, 0u);
}

TEST(StoredPng, ChunksCarryTheCrcReadersCheck) {
  // The CRC-32 every PNG's IEND chunk ends with.
  const std::vector<uint8_t> iend{'I', 'E', 'N', 'D'};
  EXPECT_EQ(pngCrc(iend), 0xAE426082u);
  const std::vector<uint32_t> pixel{0xFF000000u};
  const std::vector<uint8_t> file = storedPng({pixel, 1, 1}, false);
  ASSERT_GE(file.size(), 12u);
  EXPECT_THAT(std::vector<uint8_t>(file.end() - 12, file.end()),
              ElementsAreArray(std::vector<uint8_t>{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82}));
}

TEST(StoredPng, AnInvalidPictureGivesNoFile) {
  const std::vector<uint32_t> tooFew{0xFF000000u};
  EXPECT_TRUE(storedPng({tooFew, 2, 2}, true).empty());
  EXPECT_TRUE(storedPng({{}, 0, 0}, true).empty());
}

TEST(FileUrl, EscapesAllButTheUnreservedAndTheSlash) {
  const struct {
    const char* path;
    const char* url;
  } cases[] = {
      {"/music/1-tone.ogg", "file:///music/1-tone.ogg"},
      {"/My Music/#1 100%.ogg", "file:///My%20Music/%231%20100%25.ogg"},
      {"/m\xC3\xBCsik/a~b_c.s3m", "file:///m%C3%BCsik/a~b_c.s3m"},
      {"/a?b&c=d'e", "file:///a%3Fb%26c%3Dd%27e"},
  };
  for (const auto& c : cases) EXPECT_EQ(fileUrl(c.path), c.url) << c.path;
}

TEST(CoverArtFile, IsThereWhileItsOwnerLivesAndGoneAfter) {
  testing::TempTree folder;
  const std::vector<uint32_t> cover(4 * 3, 0xFF336699u);
  std::filesystem::path path;
  {
    std::optional<CoverArtFile> file = CoverArtFile::write(folder.root(), {cover, 4, 3});
    ASSERT_TRUE(file);
    path = file->path();
    EXPECT_EQ(path, folder.root() / ("larkspin-cover-" + std::to_string(getpid()) + ".png"));
    EXPECT_EQ(file->url(), fileUrl(path.string()));
    ASSERT_TRUE(std::filesystem::exists(path));
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();  // Windows removes no file that is open
    uint32_t width = 0;
    uint32_t height = 0;
    EXPECT_EQ(decode(bytes, width, height).size(), 4u * 3u * 4u);
    // Moved, the file stays with the new owner.
    const CoverArtFile moved = std::move(*file);
    file.reset();
    EXPECT_TRUE(std::filesystem::exists(path));
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(CoverArtFile, NoFolderOrNoPictureGivesNoFile) {
  testing::TempTree folder;
  const std::vector<uint32_t> cover(4, 0xFF000000u);
  EXPECT_FALSE(CoverArtFile::write({}, {cover, 2, 2}));
  EXPECT_FALSE(CoverArtFile::write("relative/folder", {cover, 2, 2}));
  EXPECT_FALSE(CoverArtFile::write(folder.root() / "missing", {cover, 2, 2}));
  EXPECT_FALSE(CoverArtFile::write(folder.root(), {cover, 3, 3}));
  EXPECT_TRUE(std::filesystem::is_empty(folder.root())) << "nothing half-written stays";
}

}  // namespace
}  // namespace larkspin
