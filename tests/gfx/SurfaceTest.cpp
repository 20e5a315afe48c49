/*
 * Tests the pixel storage under the skin: Surface decodes TGA bytes into 32-bit pixels with the
 * top row first, or serves as a zeroed back buffer, and SkinCanvas keeps a list of decoded images.
 * Failed input is followed through both: a Surface ends up empty, while the canvas still uses up
 * an index for it, so later indices keep to load order. Most files are built in memory by the
 * fixtures; the last test goes through a real file and VirtualFileSystem.
 */
#include "GfxFixtures.h"
#include "gfx/SkinCanvas.h"
#include "gfx/Surface.h"
#include "vfs/VirtualFileSystem.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace larkspin {
namespace {

using test::bgra;
using test::solidTga;
using test::tgaFile;

TEST(TgaReader, TurnsBottomUpRowsTopDown) {
  // Sixteen different channel values, so a swapped channel, pixel or row shows up in the
  // comparisons.
  const uint32_t p = bgra(1, 2, 3, 4), q = bgra(5, 6, 7, 8), r = bgra(9, 10, 11, 12), s = bgra(13, 14, 15, 16);
  // Written so that the file's first row is P, Q and its second R, S.
  const std::array<uint32_t, 4> surfaceOrder = {r, s, p, q};
  const auto file = tgaFile(2, 2, surfaceOrder);
  // Checks the fixture first: pixels begin after the 18-byte header, and if tgaFile wrote the top
  // row first this byte would be 9, from R.
  ASSERT_EQ(std::to_integer<uint8_t>(file[18]), 1);  // the file starts with P

  Surface surface;
  ASSERT_EQ(surface.loadTga(file, false), ImageStatus::Loaded);
  EXPECT_EQ(surface.width(), 2);
  EXPECT_EQ(surface.height(), 2);
  EXPECT_FALSE(surface.isBackBuffer());
  EXPECT_EQ(surface.at(0, 0), r);
  EXPECT_EQ(surface.at(1, 0), s);
  EXPECT_EQ(surface.at(0, 1), p);
  EXPECT_EQ(surface.at(1, 1), q);
  EXPECT_EQ(surface.row(1)[1], q);
}

// Each colour channel becomes channel * alpha / 256, rounded down, and alpha stays as stored. 255
// at alpha 128 gives 32640 / 256 = 127, and even at alpha 255 it drops to 254. At alpha 1 every
// colour here falls to 0.
TEST(TgaReader, PremultipliesOnlyWhenAsked) {
  struct Case {
    uint32_t stored;
    uint32_t premultiplied;
  };
  const Case cases[] = {
      {bgra(255, 128, 0, 128), bgra(127, 64, 0, 128)},
      {bgra(255, 255, 255, 255), bgra(254, 254, 254, 255)},
      {bgra(200, 100, 50, 0), bgra(0, 0, 0, 0)},
      {bgra(10, 20, 30, 1), bgra(0, 0, 0, 1)},
  };
  for (const Case& c : cases) {
    const auto file = solidTga(3, 1, c.stored);
    Surface kept, multiplied;
    ASSERT_EQ(kept.loadTga(file, false), ImageStatus::Loaded);
    ASSERT_EQ(multiplied.loadTga(file, true), ImageStatus::Loaded);
    EXPECT_EQ(kept.at(2, 0), c.stored) << std::hex << c.stored;
    EXPECT_EQ(multiplied.at(2, 0), c.premultiplied) << std::hex << c.stored;
  }
}

TEST(TgaReader, RefusesFilesThatDoNotHoldWhatTheHeaderPromises) {
  // Takes the pixel byte count apart from the size, so the header can promise more than the file
  // holds. Width and height are little-endian at bytes 12 to 15; the other header bytes stay zero,
  // and the complete cases load all the same.
  auto header = [](uint16_t width, uint16_t height, size_t pixelBytes) {
    std::vector<std::byte> bytes(18 + pixelBytes, std::byte{0x7F});
    std::fill_n(bytes.begin(), 18, std::byte{0});
    bytes[12] = std::byte(width & 0xFF);
    bytes[13] = std::byte(width >> 8);
    bytes[14] = std::byte(height & 0xFF);
    bytes[15] = std::byte(height >> 8);
    return bytes;
  };
  struct Case {
    const char* what;
    std::vector<std::byte> file;
    ImageStatus expected;
  };
  // A 3 x 2 picture needs 24 bytes after the header, so 23 is too short and 24 loads. The 65535 x
  // 65535 case has no pixels either, yet expects BadSize: the sides are judged before the byte
  // count. The 8193 case carries all its pixels, so only the cap can refuse it.
  const Case cases[] = {
      {"empty", {}, ImageStatus::TooShort},
      {"header cut at 17 bytes", std::vector<std::byte>(17, std::byte{1}), ImageStatus::TooShort},
      {"one pixel short", header(3, 2, 3 * 2 * 4 - 1), ImageStatus::TooShort},
      {"header only", header(1, 1, 0), ImageStatus::TooShort},
      {"width 0", header(0, 5, 64), ImageStatus::BadSize},
      {"height 0", header(5, 0, 64), ImageStatus::BadSize},
      {"width above the cap", header(8193, 1, 8193 * 4), ImageStatus::BadSize},
      {"65535 x 65535 with no pixels", header(65535, 65535, 0), ImageStatus::BadSize},
      {"exactly complete", header(3, 2, 3 * 2 * 4), ImageStatus::Loaded},
      {"largest side allowed", header(8192, 1, 8192 * 4), ImageStatus::Loaded},
  };
  for (const Case& c : cases) {
    Surface surface;
    // Loads a good picture first, so that a failed decode has something to clear.
    ASSERT_EQ(surface.loadTga(solidTga(4, 4, 0xFFFFFFFFu), false), ImageStatus::Loaded);
    EXPECT_EQ(surface.loadTga(c.file, false), c.expected) << c.what;
    if (c.expected != ImageStatus::Loaded) {
      // A failed decode leaves nothing of the previous picture behind.
      EXPECT_TRUE(surface.empty()) << c.what;
      EXPECT_EQ(surface.width(), 0) << c.what;
      EXPECT_EQ(surface.height(), 0) << c.what;
    }
  }
}

TEST(Surface, BackBufferIsZeroedTopDownAndFlagged) {
  Surface buffer;
  ASSERT_TRUE(buffer.makeBackBuffer(430, 248));
  EXPECT_TRUE(buffer.isBackBuffer());
  EXPECT_EQ(buffer.pixels().size(), 430u * 248u);
  // Rows follow each other without padding, so row 1 starts exactly one width into the pixels.
  EXPECT_EQ(buffer.row(1).data(), buffer.pixels().data() + 430);
  for (uint32_t p : buffer.pixels()) ASSERT_EQ(p, 0u);

  buffer.destroy();
  EXPECT_TRUE(buffer.empty());
  EXPECT_FALSE(buffer.isBackBuffer());
  EXPECT_FALSE(buffer.makeBackBuffer(0, 248));
  EXPECT_FALSE(buffer.makeBackBuffer(430, -1));
  // Back buffers share the side limit of images.
  EXPECT_FALSE(buffer.makeBackBuffer(kMaxImageSide + 1, 1));
  EXPECT_TRUE(buffer.empty());
}

TEST(Surface, RowAndPixelAccessRefuseOutsideIndices) {
  Surface surface;
  ASSERT_TRUE(surface.makeBackBuffer(3, 2));
  EXPECT_THROW((void)surface.row(2), std::out_of_range);
  EXPECT_THROW((void)surface.row(-1), std::out_of_range);
  // In a 3 x 2 buffer, x 3 on row 0 would be flat index 3, which is the valid pixel (0, 1).
  // Checking only the flat index would miss it, so the column needs its own check.
  EXPECT_THROW((void)surface.at(3, 0), std::out_of_range);
  EXPECT_THROW((void)Surface{}.at(0, 0), std::out_of_range);
}

TEST(SkinCanvas, StartsEnabledWithEmptyLists) {
  const SkinCanvas canvas;
  EXPECT_TRUE(canvas.enabled());
  EXPECT_FALSE(canvas.capturing());
  EXPECT_EQ(canvas.capturedButtonId(), 0);
  EXPECT_EQ(canvas.hoveredButtonId(), 0);
  EXPECT_EQ(canvas.imageCount(), 0);
  EXPECT_TRUE(canvas.buttons().empty());
  EXPECT_TRUE(canvas.backBuffer().empty());
}

// Buttons refer to images by index, so a failed image must keep its slot; otherwise each later
// picture would move down by one.
TEST(SkinCanvas, ImageIndicesFollowLoadOrderEvenWhenADecodeFails) {
  SkinCanvas canvas;
  const auto first = canvas.addImage(solidTga(2, 3, bgra(1, 2, 3, 255)), false);
  // Ten bytes cannot hold the 18-byte header, hence TooShort.
  const auto broken = canvas.addImage(std::vector<std::byte>(10, std::byte{0}), true);
  const auto third = canvas.addImage(solidTga(5, 1, bgra(9, 9, 9, 0)), true);

  EXPECT_TRUE(first.ok());
  EXPECT_EQ(first.index, 0);
  EXPECT_FALSE(broken.ok());
  EXPECT_EQ(broken.status, ImageStatus::TooShort);
  EXPECT_EQ(broken.index, 1);
  EXPECT_TRUE(third.ok());
  EXPECT_EQ(third.index, 2);

  EXPECT_EQ(canvas.imageCount(), 3);
  EXPECT_EQ(canvas.image(0).width(), 2);
  EXPECT_TRUE(canvas.image(1).empty());
  EXPECT_EQ(canvas.image(2).width(), 5);
}

TEST(SkinCanvas, ImagesStayPutAsTheListGrows) {
  SkinCanvas canvas;
  (void)canvas.addImage(solidTga(1, 1, 0), false);
  // Both addresses are kept, because a Surface moved to a new place could still own the same pixel
  // block; the second check alone would not notice the move.
  const Surface* first = &canvas.image(0);
  const uint32_t* pixels = canvas.image(0).pixels().data();
  for (int i = 0; i < 40; ++i) (void)canvas.addImage(solidTga(1, 1, 0), false);
  EXPECT_EQ(&canvas.image(0), first);
  EXPECT_EQ(canvas.image(0).pixels().data(), pixels);
}

TEST(SkinCanvas, RefusesAnIndexItNeverReturned) {
  SkinCanvas canvas;
  (void)canvas.addImage(solidTga(1, 1, 0), false);
  EXPECT_THROW((void)canvas.image(1), std::out_of_range);
  EXPECT_THROW((void)canvas.image(-1), std::out_of_range);
  // EXPECT_THROW does not look at the message, so this catches by hand to see that the refused
  // index is named.
  try {
    (void)canvas.image(7);
    FAIL() << "no exception";
  } catch (const std::out_of_range& error) {
    EXPECT_NE(std::string(error.what()).find("index 7"), std::string::npos) << error.what();
  }
}

TEST(SkinCanvas, LoadsImagesThroughTheFileLayer) {
  const auto folder = std::filesystem::temp_directory_path() / "larkspin-gfx-test";
  std::filesystem::create_directories(folder);
  const auto path = folder / "b_play.tga";
  {
    // The inner scope closes the stream, so the bytes are on disk before the canvas reads them.
    const auto bytes = solidTga(4, 6, bgra(255, 128, 0, 128));
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  VirtualFileSystem files;
  SkinCanvas canvas;
  const auto loaded = canvas.loadImage(files, path.string(), true);
  const auto missing = canvas.loadImage(files, (folder / "missing.tga").string(), true);
  // Removed before the assertions, since a failing ASSERT_TRUE returns at once and would leave the
  // folder behind. The decoded pixels no longer need the file.
  std::filesystem::remove_all(folder);

  ASSERT_TRUE(loaded.ok()) << describe(loaded.status);
  EXPECT_EQ(loaded.index, 0);
  EXPECT_EQ(canvas.image(0).width(), 4);
  EXPECT_EQ(canvas.image(0).height(), 6);
  EXPECT_EQ(canvas.image(0).at(3, 5), bgra(127, 64, 0, 128));
  // A file that cannot be read has its own status, apart from TooShort, and takes an index just as
  // a failed decode does.
  EXPECT_EQ(missing.status, ImageStatus::Unreadable);
  EXPECT_EQ(missing.index, 1);
  EXPECT_TRUE(canvas.image(1).empty());
}

}  // namespace
}  // namespace larkspin
