/*
 * Encodes a picture to a PNG file with libpng's simplified API. Premultiplied pictures are first
 * converted to straight alpha and then take the same path as ready RGBA bytes. Two small owners
 * close the file and free libpng's state on every early return.
 */
#include "images/PngFile.h"

#include "images/StraightRgba.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace larkspin::kit {

namespace {

// Closes a stdio file opened for the encoder.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Releases what libpng still holds of an image after a failed call.
class PngImage {
 public:
  // libpng checks the version field, so it must be set before any call on the image.
  PngImage() { image_.version = PNG_IMAGE_VERSION; }
  ~PngImage() { png_image_free(&image_); }
  // A copy would share libpng's internal state and free it twice.
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
  png_image* get() { return &image_; }

 private:
  png_image image_{};
};

}  // namespace

bool writePng(const std::filesystem::path& path, PixelView premultiplied, std::string& problem) {
  const std::vector<uint8_t> rgba = straightRgba(premultiplied);
  if (rgba.empty()) {
    problem = "no picture to write";
    return false;
  }
  return writeRgbaPng(path, premultiplied.width, premultiplied.height, rgba, problem);
}

bool writeRgbaPng(const std::filesystem::path& path, int32_t width, int32_t height, std::span<const uint8_t> rgba,
                  std::string& problem) {
  // The signs are tested before the casts, which would turn a negative size into a huge one. A 430
  // x 248 picture needs 430 x 248 x 4 = 426,560 bytes.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    problem = "no picture to write";
    return false;
  }
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.string().c_str(), "wb"));
  if (!file) {
    problem = path.string() + ": cannot be created";
    return false;
  }
  PngImage image;
  image.get()->width = static_cast<png_uint_32>(width);
  image.get()->height = static_cast<png_uint_32>(height);
  image.get()->format = PNG_FORMAT_RGBA;
  // Frames are many and mostly working files: speed before the last tenth
  // of their size.
  image.get()->flags = PNG_IMAGE_FLAG_FAST;
  // A row stride of 0 means rows packed without gaps, which the size check above has ensured.
  const bool encoded = png_image_write_to_stdio(image.get(), file.get(), 0, rgba.data(), 0, nullptr) != 0;
  if (!encoded) {
    problem = path.string() + ": " + image.get()->message;
    return false;
  }
  // Buffered data may fail only when flushed or closed, so both results count. Releasing the
  // pointer for fclose prevents a second close; if an earlier test fails, the owner still closes
  // the file.
  if (std::fflush(file.get()) != 0 || std::ferror(file.get()) != 0 || std::fclose(file.release()) != 0) {
    problem = path.string() + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace larkspin::kit
