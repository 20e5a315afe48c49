#include "skin/PictureFiles.h"

#include "images/PngFile.h"
#include "RegularFile.h"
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

// The problem with the size a header claims, or empty: sides of 1 to
// kMaxImageSide pixels, then what the caller accepts.
[[nodiscard]] std::string headerSizeProblem(std::string_view kind, uint64_t width, uint64_t height,
                                            const SizeCheck& sizeCheck) {
  if (!sidesFit(width, height))
    return "a " + std::string(kind) + " picture of " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels";
  return sizeCheck ? sizeCheck(static_cast<int32_t>(width), static_cast<int32_t>(height)) : std::string();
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

constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;
constexpr png_uint_32 kPngLargestSide = 0x7FFFFFFFu;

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

// Reads the header; false on an error.
[[nodiscard]] bool readPngHeader(png_structp png, png_infop info, std::FILE* file, PngFacts& facts) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  // The kit checks the size itself, in its own words, before any room is
  // made for rows.
  png_set_user_limits(png, kPngLargestSide, kPngLargestSide);
  // Text, profiles and other chunks a picture does not need are held in
  // memory as they are read: a few megabytes at most.
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  png_read_info(png, info);
  const png_byte colourType = png_get_color_type(png, info);
  facts.width = png_get_image_width(png, info);
  facts.height = png_get_image_height(png, info);
  facts.hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  return true;
}

// Asks for BGRA rows of 8 bits; false on an error.
[[nodiscard]] bool askForBgraRows(png_structp png, png_infop info, const PngFacts& facts) {
  if (setjmp(png_jmpbuf(png))) return false;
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

SizeCheck exactSize(int32_t width, int32_t height) {
  return [width, height](int32_t given, int32_t givenHeight) {
    if (given == width && (height == 0 || givenHeight == height)) return std::string();
    const std::string wanted = height == 0 ? std::to_string(width) + " pixels wide"
                                           : std::to_string(width) + " x " + std::to_string(height) + " pixels";
    return "is " + std::to_string(given) + " x " + std::to_string(givenHeight) + " pixels; it must be " + wanted;
  };
}

namespace {

// What a TGA header says, once it is known to be one the kit reads and of
// a size the caller accepts.
struct TgaHeader {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bytesPerPixel = 0;
  uint32_t descriptor = 0;
  bool runLength = false;
  size_t bodyOffset = 0;  // after the header and its id field

  [[nodiscard]] uint64_t pixelCount() const { return uint64_t{width} * height; }
  // The fewest body bytes that can hold every pixel: raw, or run-length
  // packets of 128 pixels at most.
  [[nodiscard]] uint64_t leastBody() const {
    return runLength ? (pixelCount() + 127) / 128 * (1 + bytesPerPixel) : pixelCount() * bytesPerPixel;
  }
  // The most body bytes that can matter: a packet header per pixel.
  [[nodiscard]] uint64_t mostBody() const { return pixelCount() * (1 + bytesPerPixel); }
};

[[nodiscard]] std::optional<TgaHeader> readTgaHeader(std::span<const std::byte> file, const SizeCheck& sizeCheck,
                                                     std::string& problem) {
  if (file.size() < kTgaHeaderSize) {
    problem = "too short for a TGA picture";
    return std::nullopt;
  }
  const uint32_t colourMapType = byteAt(file, 1);
  const uint32_t imageType = byteAt(file, 2);
  const uint32_t bits = byteAt(file, 16);
  TgaHeader header;
  header.width = byteAt(file, 12) | (byteAt(file, 13) << 8);
  header.height = byteAt(file, 14) | (byteAt(file, 15) << 8);
  header.bytesPerPixel = bits / 8;
  header.descriptor = byteAt(file, 17);
  header.runLength = imageType == kTgaRunLength;
  header.bodyOffset = kTgaHeaderSize + byteAt(file, 0);
  if (colourMapType != 0 || (imageType != kTgaTrueColour && imageType != kTgaRunLength)) {
    problem = "a TGA picture that is not true colour (save it as 32-bit true colour)";
    return std::nullopt;
  }
  if (bits != 24 && bits != 32) {
    problem = "a TGA picture of " + std::to_string(bits) + " bits per pixel (24 or 32 are read)";
    return std::nullopt;
  }
  problem = headerSizeProblem("TGA", header.width, header.height, sizeCheck);
  if (!problem.empty()) return std::nullopt;
  return header;
}

}  // namespace

std::optional<Picture> decodeTga(std::span<const std::byte> file, std::string& problem, const SizeCheck& sizeCheck) {
  const std::optional<TgaHeader> header = readTgaHeader(file, sizeCheck, problem);
  if (!header) return std::nullopt;
  const std::span<const std::byte> body = file.subspan(std::min(file.size(), header->bodyOffset));
  // A header may claim more pixels than the file can hold: no room is made
  // for them then.
  if (body.size() < header->leastBody()) {
    problem = "the TGA picture ends before its last pixel";
    return std::nullopt;
  }
  std::vector<uint32_t> filePixels(static_cast<size_t>(header->pixelCount()));
  if (!readTgaPixels(body, header->runLength, header->bytesPerPixel, filePixels)) {
    problem = "the TGA picture ends before its last pixel";
    return std::nullopt;
  }
  Picture picture = orientTga(std::move(filePixels), static_cast<int32_t>(header->width),
                              static_cast<int32_t>(header->height), header->descriptor);
  picture.hasAlpha = header->bytesPerPixel == 4;
  return picture;
}

namespace {

// A TGA file: its header first, then no more of it than that header's
// pixels can need, so that neither a header's claim nor a large file
// costs more memory than a picture the caller accepts.
std::optional<Picture> readTgaFile(const fs::path& path, const SizeCheck& sizeCheck, std::string& problem) {
  std::string unread;
  const std::unique_ptr<RegularFile> file = RegularFile::open(path, Links::Follow, unread);
  std::vector<std::byte> bytes(kTgaHeaderSize + 255);
  const std::optional<size_t> got = file ? file->read(bytes) : std::nullopt;
  if (!got) {
    problem = "cannot be read";
    return std::nullopt;
  }
  bytes.resize(*got);
  const std::optional<TgaHeader> header = readTgaHeader(bytes, sizeCheck, problem);
  if (!header) return std::nullopt;
  const uint64_t wanted = std::min<uint64_t>(file->size(), header->bodyOffset + header->mostBody());
  if (wanted > bytes.size()) {
    const size_t start = bytes.size();
    bytes.resize(static_cast<size_t>(wanted));
    const std::optional<size_t> rest = file->read(std::span(bytes).subspan(start));
    if (!rest) {
      problem = "cannot be read";
      return std::nullopt;
    }
    bytes.resize(start + *rest);
  }
  return decodeTga(bytes, problem, sizeCheck);
}

}  // namespace

std::optional<Picture> readPng(const fs::path& path, std::string& problem, const SizeCheck& sizeCheck) {
  std::string unread;
  if (!RegularFile::open(path, Links::Follow, unread)) {
    problem = "cannot be read";
    return std::nullopt;
  }
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.string().c_str(), "rb"));
  if (!file) {
    problem = "cannot be read";
    return std::nullopt;
  }
  std::string errorText;
  PngReader reader(&errorText);
  PngFacts facts;
  if (!reader.ready() || !readPngHeader(reader.png(), reader.info(), file.get(), facts)) {
    problem = errorText.empty() ? "not a PNG picture" : "a damaged PNG picture: " + errorText;
    return std::nullopt;
  }
  problem = headerSizeProblem("PNG", facts.width, facts.height, sizeCheck);
  if (!problem.empty()) return std::nullopt;
  if (!askForBgraRows(reader.png(), reader.info(), facts)) {
    problem = "a damaged PNG picture: " + errorText;
    return std::nullopt;
  }
  Picture picture(static_cast<int32_t>(facts.width), static_cast<int32_t>(facts.height));
  picture.hasAlpha = facts.hasAlpha;
  std::vector<png_bytep> rows(facts.height);
  for (uint32_t y = 0; y < facts.height; ++y) {
    rows[y] = reinterpret_cast<png_bytep>(&picture.at(0, static_cast<int32_t>(y)));
  }
  if (!readPngRows(reader.png(), reader.info(), rows.data())) {
    problem = "a damaged PNG picture: " + errorText;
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

std::optional<Picture> readPicture(const fs::path& path, std::string& problem, const SizeCheck& sizeCheck) {
  const std::optional<PictureFormat> format = pictureFormatOf(path);
  if (format == PictureFormat::Png) return readPng(path, problem, sizeCheck);
  if (!format) {
    problem = "neither a .png nor a .tga picture";
    return std::nullopt;
  }
  return readTgaFile(path, sizeCheck, problem);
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

std::string pictureProblem(const std::string& file, const std::string& problem) {
  return file + (problem.starts_with("is ") ? " " : ": ") + problem;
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
