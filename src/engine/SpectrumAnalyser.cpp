#include "engine/SpectrumAnalyser.h"

#include "engine/RealFft.h"

#include <array>
#include <cmath>
#include <numbers>
#include <numeric>

namespace larkspin::engine {

// A real FFT of 2048 samples gives 1025 bins; the 1024 lowest are reported and the last is
// dropped.
static_assert(kSpectrumWindow / 2 >= kFftBins);

struct SpectrumAnalyser::State {
  State() {
    for (std::size_t i = 0; i < kSpectrumWindow; ++i)  // periodic Hann
      window[i] = static_cast<float>(
          0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(kSpectrumWindow)));
    // The window sums to about 1024, so scale is about 1/512. A sine of amplitude 1 centred on a
    // bin has magnitude 512 there and reads 1.
    scale = 2.0f / std::accumulate(window.begin(), window.end(), 0.0f);
  }

  RealFft fft{kSpectrumWindow};
  std::array<float, kSpectrumWindow> window{};
  float scale = 0.0f;
  std::array<float, kSpectrumWindow> windowed{};
  std::array<float, kSpectrumWindow / 2 + 1> re{};
  std::array<float, kSpectrumWindow / 2 + 1> im{};
};

SpectrumAnalyser::SpectrumAnalyser() : state_(std::make_unique<State>()) {}

SpectrumAnalyser::~SpectrumAnalyser() = default;

void SpectrumAnalyser::analyse(std::span<const float, kSpectrumWindow> samples,
                               std::span<float, kFftBins> magnitudes) noexcept {
  State& s = *state_;
  for (std::size_t i = 0; i < kSpectrumWindow; ++i) s.windowed[i] = samples[i] * s.window[i];
  s.fft.transform(s.windowed, s.re, s.im);
  // A bin's parts are far from overflowing a float: the plain root is
  // exact enough, and a loop of it vectorises where hypot would not.
  for (std::size_t k = 0; k < kFftBins; ++k) {
    magnitudes[k] = std::sqrt(s.re[k] * s.re[k] + s.im[k] * s.im[k]) * s.scale;
  }
}

}  // namespace larkspin::engine
