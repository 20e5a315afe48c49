// SpectrumAnalyser: 2048 mono samples -> magnitudes of bins 0..1023.
// Hann window; magnitudes scaled by 2 / (sum of the window), so a
// full-scale sine centred on a bin reads 1 there. One call at a time
// (SoundEngine serialises it with a lock of its own).
#pragma once

#include <memory>
#include <span>

#include "audio/AudioEngine.h"
#include "engine/History.h"

namespace larkspin::engine {

class SpectrumAnalyser {
 public:
  SpectrumAnalyser();
  SpectrumAnalyser(const SpectrumAnalyser&) = delete;
  SpectrumAnalyser& operator=(const SpectrumAnalyser&) = delete;
  ~SpectrumAnalyser();

  void analyse(std::span<const float, kSpectrumWindow> samples, std::span<float, kFftBins> magnitudes) noexcept;

 private:
  struct State;  // the FFT plan and its buffers
  std::unique_ptr<State> state_;
};

}  // namespace larkspin::engine
