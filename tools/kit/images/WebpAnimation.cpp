#include "images/WebpAnimation.h"

#include "images/StraightRgba.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <fstream>

namespace larkspin::kit {

namespace {

// Lossy colour at this quality (0..100) keeps a few seconds of the cover
// within a few megabytes; the alpha plane stays lossless.
constexpr float kQuality = 80.0f;
// Effort 0..6: 4 is the encoder's own balance of speed and size.
constexpr int kMethod = 4;

// A picture that frees what the encoder allocated in it.
class Picture {
 public:
  Picture() { valid_ = WebPPictureInit(&picture_) != 0; }
  ~Picture() { WebPPictureFree(&picture_); }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  [[nodiscard]] bool valid() const { return valid_; }
  WebPPicture* get() { return &picture_; }

 private:
  WebPPicture picture_{};
  bool valid_ = false;
};

// The encoder's bytes, freed with the object.
class EncodedData {
 public:
  EncodedData() { WebPDataInit(&data_); }
  ~EncodedData() { WebPDataClear(&data_); }
  EncodedData(const EncodedData&) = delete;
  EncodedData& operator=(const EncodedData&) = delete;
  WebPData* get() { return &data_; }

 private:
  WebPData data_{};
};

[[nodiscard]] std::string encoderError(WebPAnimEncoder* encoder) {
  const char* text = WebPAnimEncoderGetError(encoder);
  return text != nullptr && *text != '\0' ? text : "the WebP encoder failed";
}

}  // namespace

void WebpAnimation::EncoderDeleter::operator()(WebPAnimEncoder* encoder) const { WebPAnimEncoderDelete(encoder); }

WebpAnimation::WebpAnimation(std::unique_ptr<WebPAnimEncoder, EncoderDeleter> encoder, int32_t width, int32_t height)
    : encoder_(std::move(encoder)), width_(width), height_(height) {}

WebpAnimation::~WebpAnimation() = default;

std::unique_ptr<WebpAnimation> WebpAnimation::create(int32_t width, int32_t height) {
  WebPAnimEncoderOptions options;
  if (WebPAnimEncoderOptionsInit(&options) == 0) return nullptr;
  options.anim_params.loop_count = 0;  // for ever
  options.anim_params.bgcolor = 0;     // transparent
  options.allow_mixed = 1;             // each frame lossy or lossless, whichever is smaller
  std::unique_ptr<WebPAnimEncoder, EncoderDeleter> encoder(WebPAnimEncoderNew(width, height, &options));
  if (!encoder) return nullptr;
  return std::unique_ptr<WebpAnimation>(new WebpAnimation(std::move(encoder), width, height));
}

bool WebpAnimation::addFrame(PixelView premultiplied, int32_t startMs, std::string& problem) {
  if (!premultiplied.valid() || premultiplied.width != width_ || premultiplied.height != height_) {
    problem = "a frame of another size than the animation";
    return false;
  }
  const std::vector<uint8_t> rgba = straightRgba(premultiplied);
  Picture picture;
  WebPConfig config;
  if (!picture.valid() || WebPConfigInit(&config) == 0) {
    problem = "the WebP encoder does not match its headers";
    return false;
  }
  config.quality = kQuality;
  config.method = kMethod;
  picture.get()->use_argb = 1;
  picture.get()->width = width_;
  picture.get()->height = height_;
  if (WebPPictureImportRGBA(picture.get(), rgba.data(), width_ * 4) == 0) {
    problem = "out of memory for a frame";
    return false;
  }
  if (WebPAnimEncoderAdd(encoder_.get(), picture.get(), startMs, &config) == 0) {
    problem = encoderError(encoder_.get());
    return false;
  }
  return true;
}

bool WebpAnimation::finish(int32_t endMs, const std::filesystem::path& path, std::string& problem) {
  EncodedData data;
  if (WebPAnimEncoderAdd(encoder_.get(), nullptr, endMs, nullptr) == 0 ||
      WebPAnimEncoderAssemble(encoder_.get(), data.get()) == 0) {
    problem = encoderError(encoder_.get());
    return false;
  }
  // Written from the encoder's own buffer: the file is not held twice.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(data.get()->bytes), static_cast<std::streamsize>(data.get()->size));
  if (!file.flush()) {
    problem = path.string() + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace larkspin::kit
