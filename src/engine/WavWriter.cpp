/*
 * Writes float frames to a WAV file through libsndfile, turning each batch into 16-bit samples in
 * a buffer kept between calls. After finish() the handle is empty, and further calls return false.
 */
#include "engine/WavWriter.h"

#include "engine/Pcm16.h"
#include "engine/SoundFileOpen.h"

namespace larkspin::engine {

struct WavWriter::File {
  struct Closer {
    void operator()(SNDFILE* file) const noexcept { sf_close(file); }
  };
  std::unique_ptr<SNDFILE, Closer> handle;
};

WavWriter::WavWriter(std::unique_ptr<File> file) : file_(std::move(file)) {}

// Defined here because unique_ptr needs the complete File to delete it.
WavWriter::~WavWriter() = default;

std::unique_ptr<WavWriter> WavWriter::create(const std::string& path, std::uint32_t rate) {
  SF_INFO info{};
  info.samplerate = static_cast<int>(rate);
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  auto file = std::make_unique<File>();
  file->handle.reset(openSoundFile(path, SFM_WRITE, &info));
  if (!file->handle) return nullptr;
  return std::unique_ptr<WavWriter>(new WavWriter(std::move(file)));
}

bool WavWriter::write(std::span<const float> frames) {
  if (!file_->handle) return false;
  pcm_.resize(frames.size());
  toPcm16(frames, pcm_);
  // libsndfile counts frames, not samples: 960 samples are 480 frames.
  const auto count = static_cast<sf_count_t>(frames.size() / 2);
  return sf_writef_short(file_->handle.get(), pcm_.data(), count) == count;
}

bool WavWriter::finish() {
  if (!file_->handle) return false;
  // Released first, so that Closer cannot close the file a second time.
  return sf_close(file_->handle.release()) == 0;
}

}  // namespace larkspin::engine
