/*
 * Plays float frames through waveOut from a ring of blocks. write() converts into the current
 * block and queues it once it is full, then moves to the next, waiting there while the driver
 * still holds it. The current index, the fill level and the count of queued frames are not locked,
 * so write() and delayFrames() must not run at the same time.
 */
#include "engine/WaveOutSink.h"

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <array>
#include <vector>

#include "engine/Pcm16.h"
#include "platform/win32/Win32Handles.h"

namespace larkspin::engine {
namespace {

// At 48000 Hz a block is 2400 frames and a period 480, so five periods fill one block.
constexpr std::uint32_t kBlocksPerSecond = 20;  // 50 ms blocks
constexpr std::uint32_t kPeriodsPerSecond = 100;
constexpr std::size_t kBlockCount = 4;
constexpr DWORD kDoneTimeoutMs = 1000;
constexpr std::uint32_t kChannels = 2;

struct WaveOutCloser {
  void operator()(HWAVEOUT device) const noexcept {
    // waveOutClose fails while blocks are still queued; the reset returns them first.
    waveOutReset(device);
    waveOutClose(device);
  }
};
using WaveOutHandle = std::unique_ptr<std::remove_pointer_t<HWAVEOUT>, WaveOutCloser>;

// One block of samples and the header the driver reads it through.
struct Block {
  std::vector<std::int16_t> samples;
  WAVEHDR header{};
  std::size_t filled = 0;  // samples written into `samples`
};

class WaveOutSink final : public OutputSink {
 public:
  WaveOutSink(std::uint32_t rate, win32::KernelHandle done, WaveOutHandle device)
      : periodFrames_(std::max<std::uint32_t>(1, rate / kPeriodsPerSecond)),
        done_(std::move(done)),
        device_(std::move(device)) {
    // A rate below 20 would divide to zero, so a block has at least one frame.
    const std::size_t blockSamples = std::max<std::size_t>(1, rate / kBlocksPerSecond) * kChannels;
    for (Block& block : blocks_) {
      block.samples.resize(blockSamples);
      block.header.lpData = reinterpret_cast<LPSTR>(block.samples.data());
      block.header.dwBufferLength = static_cast<DWORD>(blockSamples * sizeof(std::int16_t));
      // The call stands left of the && so that every header is tried, even after one has failed; a
      // single failure keeps prepared_ false.
      prepared_ = waveOutPrepareHeader(device_.get(), &block.header, sizeof(block.header)) == MMSYSERR_NOERROR &&
                  prepared_;
    }
  }

  // Stops the device, then gives the headers back before their memory goes.
  ~WaveOutSink() override {
    // The reset takes the blocks out of the driver's queue, as a header still queued cannot be
    // unprepared.
    waveOutReset(device_.get());
    for (Block& block : blocks_) waveOutUnprepareHeader(device_.get(), &block.header, sizeof(block.header));
  }

  [[nodiscard]] bool prepared() const { return prepared_; }

  std::uint32_t periodFrames() const noexcept override { return periodFrames_; }

  bool write(std::span<const float> frames) noexcept override {
    while (!frames.empty()) {
      // A block left partly filled is kept for the next call and is not heard until later frames
      // complete it.
      Block& block = blocks_[current_];
      if (!waitUntilFree(block)) return false;
      const std::size_t count = std::min(frames.size(), block.samples.size() - block.filled);
      toPcm16(frames.first(count), std::span(block.samples).subspan(block.filled, count));
      block.filled += count;
      frames = frames.subspan(count);
      if (block.filled == block.samples.size() && !queue(block)) return false;
    }
    return true;
  }

  std::uint32_t delayFrames() noexcept override {
    MMTIME played{};
    played.wType = TIME_SAMPLES;
    if (waveOutGetPosition(device_.get(), &played, sizeof(played)) != MMSYSERR_NOERROR || played.wType != TIME_SAMPLES)
      return 0;
    // Frames in the unfinished block are not in queuedFrames_ yet, but they too are still to be
    // heard.
    const std::uint64_t pending = blocks_[current_].filled / kChannels;
    // The driver's sample counter is 32 bits and wraps with ours.
    const auto unheard = static_cast<std::uint32_t>(queuedFrames_) - static_cast<std::uint32_t>(played.u.sample);
    return unheard + static_cast<std::uint32_t>(pending);
  }

 private:
  [[nodiscard]] bool waitUntilFree(const Block& block) noexcept {
    // The flag decides, not the event: a wake or a timeout only leads to another look at it. The
    // driver clears the flag when it is done with the block.
    while ((block.header.dwFlags & WHDR_INQUEUE) != 0) {
      if (WaitForSingleObject(done_.get(), kDoneTimeoutMs) == WAIT_FAILED) return false;
    }
    return true;
  }

  [[nodiscard]] bool queue(Block& block) noexcept {
    block.filled = 0;
    if (waveOutWrite(device_.get(), &block.header, sizeof(block.header)) != MMSYSERR_NOERROR) return false;
    // Counted only once the driver has accepted the block, so that a refused one does not add to
    // the delay.
    queuedFrames_ += block.samples.size() / kChannels;
    current_ = (current_ + 1) % blocks_.size();
    return true;
  }

  std::uint32_t periodFrames_;
  // Declared before device_, so the device is closed before the event it signals goes.
  win32::KernelHandle done_;
  WaveOutHandle device_;
  std::array<Block, kBlockCount> blocks_;
  std::size_t current_ = 0;
  std::uint64_t queuedFrames_ = 0;
  bool prepared_ = true;
};

}  // namespace

std::unique_ptr<OutputSink> openWaveOutSink(std::uint32_t rate) {
  // Auto-reset: each wait that succeeds uses up the signal.
  win32::KernelHandle done(CreateEventA(nullptr, FALSE, FALSE, nullptr));
  if (!done) return nullptr;
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = kChannels;
  format.nSamplesPerSec = rate;
  format.wBitsPerSample = 16;
  format.nBlockAlign = static_cast<WORD>(format.nChannels * format.wBitsPerSample / 8);
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
  HWAVEOUT raw = nullptr;
  if (waveOutOpen(&raw, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(done.get()), 0, CALLBACK_EVENT) !=
      MMSYSERR_NOERROR)
    return nullptr;
  auto sink = std::make_unique<WaveOutSink>(rate, std::move(done), WaveOutHandle(raw));
  if (!sink->prepared()) return nullptr;
  return sink;
}

}  // namespace larkspin::engine
