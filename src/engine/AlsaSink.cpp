#include "engine/AlsaSink.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <vector>

#include "engine/Pcm16.h"

namespace larkspin::engine {
namespace {

// Four periods of about 25 ms: every period wakes the mixer thread and the
// sound server's client thread, so shorter ones cost CPU for nothing; the
// spectrum allows for the latency, so the picture stays with the sound.
constexpr unsigned kLatencyUs = 100'000;
constexpr std::uint32_t kMaxPeriodFrames = 8192;

struct PcmCloser {
  void operator()(snd_pcm_t* pcm) const noexcept { snd_pcm_close(pcm); }
};
using PcmPtr = std::unique_ptr<snd_pcm_t, PcmCloser>;

// ALSA reports missing devices on stderr by itself; a player with no sound
// card just stays silent, so those reports are dropped.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

class AlsaSink final : public OutputSink {
 public:
  AlsaSink(PcmPtr pcm, std::uint32_t periodFrames)
      : pcm_(std::move(pcm)), periodFrames_(periodFrames), pcm16_(static_cast<std::size_t>(periodFrames) * 2) {}

  std::uint32_t periodFrames() const noexcept override { return periodFrames_; }

  bool write(std::span<const float> frames) noexcept override {
    while (!frames.empty()) {
      const std::size_t count = std::min(frames.size(), pcm16_.size());
      toPcm16(frames.first(count), pcm16_);
      if (!writeAll(count / 2)) return false;
      frames = frames.subspan(count);
    }
    return true;
  }

  std::uint32_t delayFrames() noexcept override {
    snd_pcm_sframes_t delay = 0;
    if (snd_pcm_delay(pcm_.get(), &delay) < 0 || delay < 0) return 0;
    return static_cast<std::uint32_t>(delay);
  }

 private:
  bool writeAll(std::size_t frames) noexcept {
    std::size_t done = 0;
    while (done < frames) {
      const snd_pcm_sframes_t n = snd_pcm_writei(pcm_.get(), pcm16_.data() + done * 2, frames - done);
      if (n >= 0) {
        done += static_cast<std::size_t>(n);
      } else if (snd_pcm_recover(pcm_.get(), static_cast<int>(n), 1) < 0) {
        return false;  // an underrun is recovered; anything else is fatal
      }
    }
    return true;
  }

  PcmPtr pcm_;
  std::uint32_t periodFrames_ = 0;
  std::vector<std::int16_t> pcm16_;
};

}  // namespace

std::unique_ptr<OutputSink> openAlsaSink(std::uint32_t rate) {
  snd_lib_error_set_handler(quietAlsa);
  snd_pcm_t* raw = nullptr;
  if (snd_pcm_open(&raw, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return nullptr;
  PcmPtr pcm{raw};
  if (snd_pcm_set_params(pcm.get(), SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 2, rate, 1, kLatencyUs) < 0)
    return nullptr;
  snd_pcm_uframes_t buffer = 0;
  snd_pcm_uframes_t period = 0;
  if (snd_pcm_get_params(pcm.get(), &buffer, &period) < 0 || period == 0) return nullptr;
  const auto periodFrames = static_cast<std::uint32_t>(std::min<snd_pcm_uframes_t>(period, kMaxPeriodFrames));
  return std::make_unique<AlsaSink>(std::move(pcm), periodFrames);
}

}  // namespace larkspin::engine
