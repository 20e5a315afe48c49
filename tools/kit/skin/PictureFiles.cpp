#include "skin/PictureFiles.h"

#include "images/PngFile.h"
#include "gfx/ImageStatus.h"
#include "gfx/TgaWriter.h"

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

namespace larkspin::kit {

namespace {

namespace fs = std::filesystem;

[[nodiscard]] std::string lowerExtension(const fs::path& path) {
  std::string extension = path.extension().string();
  for (char& c : extension) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return extension;
}

[[nodiscard]] bool sidesFit(uint64_t width, uint64_t height) {
  return width > 0 && height > 0 && width <= static_cast<uint64_t>(kMaxImageSide) &&
         height <= static_cast<uint64_t>(kMaxImageSide);
}

// --- TGA --------------------------------------------------------------------

constexpr uint8_t kTgaTrueColour = 2;
constexpr uint8_t kTgaRunLength = 10;
constexpr uint8_t kTgaRightToLeft = 0x10;
constexpr uint8_t kTgaTopToBottom = 0x20;

[[nodiscard]] uint32_t byteAt(std::span<const std::byte> bytes, size_t offset) {
  return std::to_integer<uint32_t>(bytes[offset]);
}

// Pixels in file order from a type 2 or type 10 body; false when the file
// ends first.
[[nodiscard]] bool readTgaPixels(std::span<const std::byte> body, bool runLength, size_t bytesPerPixel,
                                 std::vector<uint32_t>& pixels) {
  size_t at = 0;
  size_t done = 0;
  const auto pixelAt = [&](size_t offset) {
    const uint32_t alpha = bytesPerPixel == 4 ? byteAt(body, offset + 3) : 0xFFu;
    return pixelOf(byteAt(body, offset + 2), byteAt(body, offset + 1), byteAt(body, offset), alpha);
  };
  while (done < pixels.size()) {
    size_t count = pixels.size() - done;
    bool repeat = false;
    if (runLength) {
      if (at >= body.size()) return false;
      const uint32_t header = byteAt(body, at++);
      count = std::min<size_t>((header & 0x7Fu) + 1, pixels.size() - done);
      repeat = (header & 0x80u) != 0;
    }
    const size_t needed = repeat ? bytesPerPixel : count * bytesPerPixel;
    if (body.size() - at < needed) return false;
    for (size_t i = 0; i < count; ++i) pixels[done + i] = pixelAt(repeat ? at : at + i * bytesPerPixel);
    at += needed;
    done += count;
  }
  return true;
}

// File order to top-down, left-to-right.
[[nodiscard]] Picture orientTga(std::vector<uint32_t> filePixels, int32_t width, int32_t height, uint32_t descriptor) {
  Picture picture(width, height);
  const bool topDown = (descriptor & kTgaTopToBottom) != 0;
  const bool rightToLeft = (descriptor & kTgaRightToLeft) != 0;
  for (int32_t row = 0; row < height; ++row) {
    for (int32_t column = 0; column < width; ++column) {
      const uint32_t pixel =
          filePixels[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)];
      picture.at(rightToLeft ? width - 1 - column : column, topDown ? row : height - 1 - row) = pixel;
    }
  }
  return picture;
}

// --- PNG --------------------------------------------------------------------
//
// libpng reports errors by longjmp. The two steps that may jump do so only
// over libpng's own frames and their own, which hold nothing with a
// destructor; every C++ object lives in the caller.

struct PngFacts {
  uint32_t width = 0;
  uint32_t height = 0;
  bool hasAlpha = false;
};

void onPngError(png_structp png, png_const_charp message) {
  auto* text = static_cast<std::string*>(png_get_error_ptr(png));
  if (text != nullptr) *text = message;
  png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Reads the header and asks for BGRA rows of 8 bits; false on an error.
[[nodiscard]] bool readPngHeader(png_structp png, png_infop info, std::FILE* file, PngFacts& facts) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_user_limits(png, static_cast<png_uint_32>(kMaxImageSide), static_cast<png_uint_32>(kMaxImageSide));
  png_read_info(png, info);
  const png_byte colourType = png_get_color_type(png, info);
  facts.width = png_get_image_width(png, info);
  facts.height = png_get_image_height(png, info);
  facts.hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  if (!facts.hasAlpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  (void)png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return png_get_rowbytes(png, info) == static_cast<size_t>(facts.width) * 4;
}

[[nodiscard]] bool readPngRows(png_structp png, png_infop info, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, info);
  return true;
}

class PngReader {
 public:
  explicit PngReader(std::string* errorText)
      : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, errorText, onPngError, onPngWarning)),
        info_(png_ != nullptr ? png_create_info_struct(png_) : nullptr) {}
  ~PngReader() { png_destroy_read_struct(&png_, &info_, nullptr); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;
  [[nodiscard]] bool ready() const { return png_ != nullptr && info_ != nullptr; }
  [[nodiscard]] png_structp png() const { return png_; }
  [[nodiscard]] png_infop info() const { return info_; }

 private:
  png_structp png_;
  png_infop info_;
};

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::optional<Picture> decodeTga(std::span<const std::byte> file, std::string& problem) {
  if (file.size() < kTgaHeaderSize) {
    problem = "too short for a TGA picture";
    return std::nullopt;
  }
  const uint32_t idLength = byteAt(file, 0);
  const uint32_t colourMapType = byteAt(file, 1);
  const uint32_t imageType = byteAt(file, 2);
  const uint32_t width = byteAt(file, 12) | (byteAt(file, 13) << 8);
  const uint32_t height = byteAt(file, 14) | (byteAt(file, 15) << 8);
  const uint32_t bits = byteAt(file, 16);
  const uint32_t descriptor = byteAt(file, 17);
  if (colourMapType != 0 || (imageType != kTgaTrueColour && imageType != kTgaRunLength)) {
    problem = "a TGA picture that is not true colour (save it as 32-bit true colour)";
    return std::nullopt;
  }
  if (bits != 24 && bits != 32) {
    problem = "a TGA picture of " + std::to_string(bits) + " bits per pixel (24 or 32 are read)";
    return std::nullopt;
  }
  if (!sidesFit(width, height)) {
    problem = "a TGA picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
    return std::nullopt;
  }
  std::vector<uint32_t> filePixels(static_cast<size_t>(width) * height);
  const std::span<const std::byte> body = file.subspan(std::min(file.size(), kTgaHeaderSize + idLength));
  if (!readTgaPixels(body, imageType == kTgaRunLength, bits / 8, filePixels)) {
    problem = "the TGA picture ends before its last pixel";
    return std::nullopt;
  }
  Picture picture =
      orientTga(std::move(filePixels), static_cast<int32_t>(width), static_cast<int32_t>(height), descriptor);
  picture.hasAlpha = bits == 32;
  return picture;
}

std::optional<Picture> readPng(const fs::path& path, std::string& problem) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.string().c_str(), "rb"));
  if (!file) {
    problem = "cannot be read";
    return std::nullopt;
  }
  std::string errorText = "not a PNG picture";
  PngReader reader(&errorText);
  PngFacts facts;
  if (!reader.ready() || !readPngHeader(reader.png(), reader.info(), file.get(), facts)) {
    problem = errorText;
    return std::nullopt;
  }
  if (!sidesFit(facts.width, facts.height)) {
    problem = "a PNG picture of " + std::to_string(facts.width) + " x " + std::to_string(facts.height) + " pixels";
    return std::nullopt;
  }
  Picture picture(static_cast<int32_t>(facts.width), static_cast<int32_t>(facts.height));
  picture.hasAlpha = facts.hasAlpha;
  std::vector<png_bytep> rows(facts.height);
  for (uint32_t y = 0; y < facts.height; ++y) {
    rows[y] = reinterpret_cast<png_bytep>(&picture.at(0, static_cast<int32_t>(y)));
  }
  if (!readPngRows(reader.png(), reader.info(), rows.data())) {
    problem = errorText;
    return std::nullopt;
  }
  // The rows hold bytes B, G, R, A: on a little-endian machine that is the
  // pixel value with blue in the low byte.
  static_assert(std::endian::native == std::endian::little);
  return picture;
}

std::optional<PictureFormat> pictureFormatOf(const fs::path& path) {
  const std::string extension = lowerExtension(path);
  if (extension == ".png") return PictureFormat::Png;
  if (extension == ".tga") return PictureFormat::Tga;
  return std::nullopt;
}

std::optional<Picture> readPicture(const fs::path& path, std::string& problem) {
  const std::optional<PictureFormat> format = pictureFormatOf(path);
  if (format == PictureFormat::Png) return readPng(path, problem);
  if (!format) {
    problem = "neither a .png nor a .tga picture";
    return std::nullopt;
  }
  const std::optional<std::vector<std::byte>> bytes = readFileBytes(path);
  if (!bytes) {
    problem = "cannot be read";
    return std::nullopt;
  }
  return decodeTga(*bytes, problem);
}

bool writePicture(const fs::path& path, PictureFormat format, const Picture& picture, std::string& problem) {
  if (format == PictureFormat::Tga) {
    const std::vector<std::byte> bytes = encodeTga(picture.width, picture.height, picture.pixels);
    if (!bytes.empty() && writeFileBytes(path, bytes)) return true;
    problem = path.string() + ": cannot be written";
    return false;
  }
  std::vector<uint8_t> rgba;
  rgba.reserve(picture.pixels.size() * 4);
  for (const uint32_t pixel : picture.pixels) {
    for (const uint32_t channel : {redOf(pixel), greenOf(pixel), blueOf(pixel), alphaOf(pixel)}) {
      rgba.push_back(static_cast<uint8_t>(channel));
    }
  }
  return writeRgbaPng(path, picture.width, picture.height, rgba, problem);
}

std::optional<std::vector<std::byte>> readFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  const auto* begin = reinterpret_cast<const std::byte*>(chars.data());
  return std::vector<std::byte>(begin, begin + chars.size());
}

bool writeFileBytes(const fs::path& path, std::span<const std::byte> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

}  // namespace larkspin::kit
