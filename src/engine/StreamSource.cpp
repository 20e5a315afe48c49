/*
 * Decodes a sound file to stereo float frames at the output rate, straight from libsndfile when
 * the rates match and through libsamplerate otherwise. openStream() checks the file and builds the
 * source; render() then pulls blocks through readStereo() until the request is filled or ended_ is
 * set. Lengths and positions are counted in file frames and reported as bytes of 16-bit stereo,
 * whatever the file's own format. Once set, ended_ is cleared only by seek(), which rewind() uses
 * too.
 */
#include "engine/StreamSource.h"

#include <samplerate.h>

#include "engine/SoundFileOpen.h"
#include "vfs/Utf8Path.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace larkspin::engine {
namespace {

struct SndfileCloser {
  void operator()(SNDFILE* file) const noexcept { sf_close(file); }
};
using SndfilePtr = std::unique_ptr<SNDFILE, SndfileCloser>;

struct ResamplerDeleter {
  void operator()(SRC_STATE* state) const noexcept { src_delete(state); }
};
using ResamplerPtr = std::unique_ptr<SRC_STATE, ResamplerDeleter>;

// A unit for length and position only; the samples themselves stay float. One second at 44100 Hz
// counts as 176400 bytes.
constexpr std::uint64_t kBytesPerFrame = 4;  // 16-bit stereo

class StreamSource final : public Source {
 public:
  // fileBuffer_ is sized from channels_, so channels_ must stay declared before it. Both buffers
  // get their full size here, which spares render() any allocation.
  StreamSource(SndfilePtr file, const SF_INFO& info, std::uint32_t outRate, ResamplerPtr resampler)
      : file_(std::move(file)),
        resampler_(std::move(resampler)),
        frames_(static_cast<std::uint64_t>(info.frames)),
        channels_(static_cast<std::size_t>(info.channels)),
        fileRate_(static_cast<std::uint64_t>(info.samplerate)),
        outRate_(outRate),
        ratio_(static_cast<double>(outRate) / info.samplerate),
        fileBuffer_(kBlockFrames * channels_),
        inBuffer_(kBlockFrames * 2) {}

  std::size_t render(std::span<float> out) noexcept override {
    const std::size_t want = out.size() / 2;
    const std::size_t got = resampler_ ? renderResampled(out.first(want * 2)) : renderDirect(out.first(want * 2));
    outFramesSinceSeek_ += got;
    return got;
  }

  std::uint64_t length() const noexcept override { return frames_ * kBytesPerFrame; }

  // Counts frames given out, not frames read, because the resampler path reads ahead. With a 44100
  // Hz file and 48000 Hz output, 24000 frames out are 22050 file frames, or 88200 bytes after a
  // seek to 0. The cap at frames_ keeps a resampler's tail from passing the length.
  std::uint64_t position() const noexcept override {
    // The frames heard since the last seek, counted back at the file's rate.
    const std::uint64_t played = outFramesSinceSeek_ * fileRate_ / outRate_;
    return std::min(seekFrame_ + played, frames_) * kBytesPerFrame;
  }

  double lengthSeconds() const noexcept override {
    return static_cast<double>(frames_) / static_cast<double>(fileRate_);
  }
  double positionSeconds() const noexcept override {
    return static_cast<double>(position() / kBytesPerFrame) / static_cast<double>(fileRate_);
  }

  bool seek(std::uint64_t pos) noexcept override {
    // A position inside a frame rounds down: byte 10 is frame 2.
    const std::uint64_t frame = pos / kBytesPerFrame;
    if (frame >= frames_) return false;
    // The file is moved before any counter changes, so a refused seek leaves position() as it was.
    if (sf_seek(file_.get(), static_cast<sf_count_t>(frame), SEEK_SET) < 0) return false;
    // The resampler still holds input from the old place, which would otherwise be heard at the
    // new one.
    if (resampler_) src_reset(resampler_.get());
    inFrames_ = 0;
    inOffset_ = 0;
    inputEnded_ = false;
    ended_ = false;
    seekFrame_ = frame;
    outFramesSinceSeek_ = 0;
    return true;
  }

  bool rewind() noexcept override { return seek(0); }

 private:
  // Reads up to out.size() / 2 frames from the file as stereo.
  std::size_t readStereo(std::span<float> out) noexcept {
    // fileBuffer_ holds kBlockFrames frames, so a larger request is cut to that and the caller
    // loops.
    const auto want = static_cast<sf_count_t>(std::min(out.size() / 2, kBlockFrames));
    const sf_count_t got = sf_readf_float(file_.get(), fileBuffer_.data(), want);
    if (got <= 0) return 0;
    const auto frames = static_cast<std::size_t>(got);
    for (std::size_t i = 0; i < frames; ++i) {
      const float* frame = &fileBuffer_[i * channels_];
      out[2 * i] = frame[0];
      // Mono goes to both sides; of more than two channels, the first two are kept.
      out[2 * i + 1] = channels_ == 1 ? frame[0] : frame[1];
    }
    return frames;
  }

  // A short read is not taken for the end; only a read of 0 frames sets ended_.
  std::size_t renderDirect(std::span<float> out) noexcept {
    std::size_t produced = 0;
    while (!ended_ && produced * 2 < out.size()) {
      const std::size_t got = readStereo(out.subspan(produced * 2));
      if (got == 0) ended_ = true;
      produced += got;
    }
    return produced;
  }

  std::size_t renderResampled(std::span<float> out) noexcept {
    const std::size_t want = out.size() / 2;
    std::size_t produced = 0;
    while (!ended_ && produced < want) {
      // Refills only when the last block is used up, since readStereo() overwrites inBuffer_ from
      // the start.
      if (inOffset_ == inFrames_ && !inputEnded_) {
        inFrames_ = readStereo(inBuffer_);
        inOffset_ = 0;
        inputEnded_ = inFrames_ == 0;
      }
      SRC_DATA data{};
      data.data_in = inBuffer_.data() + inOffset_ * 2;
      data.input_frames = static_cast<long>(inFrames_ - inOffset_);
      data.data_out = out.data() + produced * 2;
      data.output_frames = static_cast<long>(want - produced);
      data.src_ratio = ratio_;
      // Once the file is exhausted the loop keeps calling with no input, so that the resampler
      // gives out the tail it still holds.
      data.end_of_input = inputEnded_ ? 1 : 0;
      if (src_process(resampler_.get(), &data) != 0) {
        // A resampler error ends the stream like a normal end; frames already produced are still
        // returned.
        ended_ = true;
        break;
      }
      inOffset_ += static_cast<std::size_t>(data.input_frames_used);
      produced += static_cast<std::size_t>(data.output_frames_gen);
      // Flushed out, or a resampler that neither takes nor gives: the end.
      const bool stuck = data.input_frames_used == 0 && data.output_frames_gen == 0;
      // Taking input without giving output is no sign of the end, as the filter may need more
      // frames first. Only a call that does neither counts, and without this check the loop would
      // never finish.
      if (stuck && (inputEnded_ || inOffset_ < inFrames_)) ended_ = true;
    }
    return produced;
  }

  SndfilePtr file_;
  ResamplerPtr resampler_;  // null when the file plays at the output rate
  std::uint64_t frames_ = 0;
  std::size_t channels_ = 0;
  std::uint64_t fileRate_ = 0;
  std::uint64_t outRate_ = 0;
  double ratio_ = 1.0;  // output rate / file rate
  std::vector<float> fileBuffer_;
  std::vector<float> inBuffer_;  // stereo frames waiting for the resampler
  std::size_t inFrames_ = 0;
  std::size_t inOffset_ = 0;
  bool inputEnded_ = false;
  bool ended_ = false;
  std::uint64_t seekFrame_ = 0;
  std::uint64_t outFramesSinceSeek_ = 0;
};

}  // namespace

std::unique_ptr<Source> openStream(const std::string& path, std::uint32_t outRate) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(pathFromUtf8(path), error)) return nullptr;
  SF_INFO info{};
  SndfilePtr file{openSoundFile(path, SFM_READ, &info)};
  // The later arithmetic relies on these checks: the rate is a divisor, the frame count bounds
  // seek(), and rewind() needs a file that can seek and has at least one frame.
  if (!file || info.frames <= 0 || info.frames == SF_COUNT_MAX || info.channels <= 0 || info.samplerate <= 0 ||
      info.seekable == 0)
    return nullptr;
  const double ratio = static_cast<double>(outRate) / info.samplerate;
  if (src_is_valid_ratio(ratio) == 0) return nullptr;
  ResamplerPtr resampler;
  if (static_cast<std::uint32_t>(info.samplerate) != outRate) {
    int status = 0;
    // Two channels whatever the file has, because readStereo() has already made the frames stereo.
    resampler.reset(src_new(SRC_SINC_FASTEST, 2, &status));
    if (!resampler) return nullptr;
  }
  return std::make_unique<StreamSource>(std::move(file), info, outRate, std::move(resampler));
}

}  // namespace larkspin::engine
