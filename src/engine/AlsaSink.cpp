#include "engine/AlsaSink.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "engine/Pcm16.h"

namespace larkspin::engine {
namespace {

// Three periods of 40 ms (the sound server's ALSA plug-in wants at least
// three): every period wakes the mixer thread and, through the plug-in, its
// client thread and the server, so shorter ones cost CPU for nothing (four
// of 25 ms cost 60 % more wake-ups), while a pause or a turn of the volume
// is still heard within 120 ms. The spectrum allows for the latency, so the
// picture stays with the sound.
constexpr unsigned kBufferUs = 120'000;
constexpr unsigned kPeriodUs = 40'000;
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
    return !interrupted_.load(std::memory_order_acquire);
  }

  std::uint32_t delayFrames() noexcept override {
    snd_pcm_sframes_t delay = 0;
    if (snd_pcm_delay(pcm_.get(), &delay) < 0 || delay < 0) return 0;
    return static_cast<std::uint32_t>(delay);
  }

  // A write waiting in ALSA gets its frames in within a period, then sees
  // the flag and returns false.
  void interrupt() noexcept override { interrupted_.store(true, std::memory_order_release); }

 private:
  bool writeAll(std::size_t frames) noexcept {
    std::size_t done = 0;
    while (done < frames) {
      if (interrupted_.load(std::memory_order_acquire)) return false;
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
  std::atomic<bool> interrupted_{false};
};

struct HwParamsFree {
  void operator()(snd_pcm_hw_params_t* params) const noexcept { snd_pcm_hw_params_free(params); }
};
struct SwParamsFree {
  void operator()(snd_pcm_sw_params_t* params) const noexcept { snd_pcm_sw_params_free(params); }
};

// Interleaved 16-bit stereo at `rate`, about kBufferUs of buffer in periods
// of about kPeriodUs: what the device grants near those is taken.
[[nodiscard]] bool configureHardware(snd_pcm_t* pcm, std::uint32_t rate) {
  snd_pcm_hw_params_t* raw = nullptr;
  if (snd_pcm_hw_params_malloc(&raw) < 0) return false;
  const std::unique_ptr<snd_pcm_hw_params_t, HwParamsFree> params(raw);
  unsigned bufferUs = kBufferUs;
  unsigned periodUs = kPeriodUs;
  int direction = 0;
  return snd_pcm_hw_params_any(pcm, raw) >= 0 &&
         snd_pcm_hw_params_set_rate_resample(pcm, raw, 1) >= 0 &&
         snd_pcm_hw_params_set_access(pcm, raw, SND_PCM_ACCESS_RW_INTERLEAVED) >= 0 &&
         snd_pcm_hw_params_set_format(pcm, raw, SND_PCM_FORMAT_S16_LE) >= 0 &&
         snd_pcm_hw_params_set_channels(pcm, raw, 2) >= 0 &&
         snd_pcm_hw_params_set_rate(pcm, raw, rate, 0) >= 0 &&
         snd_pcm_hw_params_set_buffer_time_near(pcm, raw, &bufferUs, &direction) >= 0 &&
         snd_pcm_hw_params_set_period_time_near(pcm, raw, &periodUs, &direction) >= 0 &&
         snd_pcm_hw_params(pcm, raw) >= 0;
}

// Playback starts once the buffer is full of whole periods and the mixer
// wakes when a period is free, as snd_pcm_set_params would have it.
[[nodiscard]] bool configureSoftware(snd_pcm_t* pcm, snd_pcm_uframes_t buffer, snd_pcm_uframes_t period) {
  snd_pcm_sw_params_t* raw = nullptr;
  if (snd_pcm_sw_params_malloc(&raw) < 0) return false;
  const std::unique_ptr<snd_pcm_sw_params_t, SwParamsFree> params(raw);
  return snd_pcm_sw_params_current(pcm, raw) >= 0 &&
         snd_pcm_sw_params_set_start_threshold(pcm, raw, (buffer / period) * period) >= 0 &&
         snd_pcm_sw_params_set_avail_min(pcm, raw, period) >= 0 && snd_pcm_sw_params(pcm, raw) >= 0;
}

}  // namespace

std::unique_ptr<OutputSink> openAlsaSink(std::uint32_t rate) {
  snd_lib_error_set_handler(quietAlsa);
  snd_pcm_t* raw = nullptr;
  if (snd_pcm_open(&raw, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return nullptr;
  PcmPtr pcm{raw};
  if (!configureHardware(pcm.get(), rate)) return nullptr;
  snd_pcm_uframes_t buffer = 0;
  snd_pcm_uframes_t period = 0;
  if (snd_pcm_get_params(pcm.get(), &buffer, &period) < 0 || period == 0) return nullptr;
  if (!configureSoftware(pcm.get(), buffer, period)) return nullptr;
  const auto periodFrames = static_cast<std::uint32_t>(std::min<snd_pcm_uframes_t>(period, kMaxPeriodFrames));
  return std::make_unique<AlsaSink>(std::move(pcm), periodFrames);
}

}  // namespace larkspin::engine
