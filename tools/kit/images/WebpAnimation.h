// An animated WebP picture built frame by frame, through libwebp's
// animation encoder: lossy colour, alpha kept losslessly, an endless loop.
// Browsers show it as an image, so it can stand in a README.
#pragma once

#include "platform/PixelTypes.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct WebPAnimEncoder;

namespace larkspin::kit {

class WebpAnimation {
 public:
  // An empty animation of the given size; null when the encoder refuses it.
  [[nodiscard]] static std::unique_ptr<WebpAnimation> create(int32_t width, int32_t height);
  ~WebpAnimation();
  WebpAnimation(const WebpAnimation&) = delete;
  WebpAnimation& operator=(const WebpAnimation&) = delete;

  // Appends a premultiplied picture of the animation's size, shown from
  // `startMs` (increasing from one frame to the next) until the next
  // frame's start. False, with the reason in `problem`, on a picture of
  // another size or an encoder failure.
  [[nodiscard]] bool addFrame(PixelView premultiplied, int32_t startMs, std::string& problem);

  // Writes the whole file to `path`, the last frame lasting until `endMs`.
  // False, with the reason in `problem`, when the encoder fails or the file
  // cannot be written. Call once.
  [[nodiscard]] bool finish(int32_t endMs, const std::filesystem::path& path, std::string& problem);

 private:
  struct EncoderDeleter {
    void operator()(WebPAnimEncoder* encoder) const;
  };
  WebpAnimation(std::unique_ptr<WebPAnimEncoder, EncoderDeleter> encoder, int32_t width, int32_t height);

  std::unique_ptr<WebPAnimEncoder, EncoderDeleter> encoder_;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

}  // namespace larkspin::kit
