// The PNG files the kit writes, read back through libpng.
#include "images/PngFile.h"

#include "support/TempTree.h"

#include <gtest/gtest.h>
#include <png.h>

#include <vector>

namespace larkspin::kit {
namespace {

// The file's pixels as straight R, G, B, A bytes; empty when libpng cannot
// read it.
std::vector<uint8_t> readRgba(const std::filesystem::path& path, uint32_t& width, uint32_t& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.string().c_str()) == 0) return {};
  const bool hadAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!hadAlpha || png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return {};
  }
  width = image.width;
  height = image.height;
  return pixels;
}

TEST(PngFile, KeepsTheSizeAndGivesStraightColoursWithTheirAlpha) {
  testing::TempTree folder;
  // Premultiplied pixels: opaque, half transparent, transparent, a colour
  // above its alpha (not a valid premultiplied value: it saturates), and a
  // dim one whose division rounds.
  const std::vector<uint32_t> picture = {0xFF102030u, 0x80404040u, 0x00000000u, 0x10FFFFFFu, 0x40010203u, 0xFFFFFFFFu};
  std::string problem;
  const auto path = folder.root() / "picture.png";
  ASSERT_TRUE(writePng(path, {picture, 3, 2}, problem)) << problem;
  uint32_t width = 0;
  uint32_t height = 0;
  const std::vector<uint8_t> rgba = readRgba(path, width, height);
  ASSERT_FALSE(rgba.empty()) << "an RGBA PNG that libpng reads";
  EXPECT_EQ(width, 3u);
  EXPECT_EQ(height, 2u);
  EXPECT_EQ(rgba, (std::vector<uint8_t>{0x10, 0x20, 0x30, 0xFF, 0x80, 0x80, 0x80, 0x80, 0,    0,    0,    0,  //
                                        0xFF, 0xFF, 0xFF, 0x10, 0x04, 0x08, 0x0C, 0x40, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(PngFile, RefusesAFileThatCannotBeCreatedOrAnInvalidPicture) {
  testing::TempTree folder;
  const std::vector<uint32_t> picture(4, 0xFF000000u);
  std::string problem;
  EXPECT_FALSE(writePng(folder.root() / "missing" / "p.png", {picture, 2, 2}, problem));
  EXPECT_NE(problem.find("cannot be created"), std::string::npos) << problem;
  EXPECT_FALSE(writePng(folder.root() / "p.png", {picture, 3, 2}, problem));
  EXPECT_FALSE(std::filesystem::exists(folder.root() / "p.png"));
}

}  // namespace
}  // namespace larkspin::kit
