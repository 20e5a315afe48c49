/*
 * Multiplies the samples by a window computed once at construction, runs a real FFT on the product
 * and writes the scaled magnitudes of the lower bins. The plan, the window and the scratch arrays
 * are kept in State between calls, which keeps kissfft out of the header.
 */
#include "engine/SpectrumAnalyser.h"

#include <kiss_fftr.h>

#include <array>
#include <cmath>
#include <numbers>
#include <numeric>

namespace larkspin::engine {

// A real FFT of 2048 samples gives 1025 bins; the 1024 lowest are reported and the last is
// dropped.
static_assert(kSpectrumWindow / 2 >= kFftBins);

namespace {

struct FftFree {
  void operator()(kiss_fftr_state* plan) const noexcept { kiss_fftr_free(plan); }
};

}  // namespace

struct SpectrumAnalyser::State {
  State() {
    for (std::size_t i = 0; i < kSpectrumWindow; ++i)  // periodic Hann
      window[i] = static_cast<float>(
          0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(kSpectrumWindow)));
    // The window sums to about 1024, so scale is about 1/512. A sine of amplitude 1 centred on a
    // bin has magnitude 512 there and reads 1.
    scale = 2.0f / std::accumulate(window.begin(), window.end(), 0.0f);
  }

  // The 0 selects the forward transform. With null memory arguments kissfft allocates the plan
  // itself, hence the deleter.
  std::unique_ptr<kiss_fftr_state, FftFree> plan{
      kiss_fftr_alloc(static_cast<int>(kSpectrumWindow), 0, nullptr, nullptr)};
  std::array<float, kSpectrumWindow> window{};
  float scale = 0.0f;
  std::array<float, kSpectrumWindow> windowed{};
  std::array<kiss_fft_cpx, kSpectrumWindow / 2 + 1> bins{};
};

SpectrumAnalyser::SpectrumAnalyser() : state_(std::make_unique<State>()) {}

SpectrumAnalyser::~SpectrumAnalyser() = default;

void SpectrumAnalyser::analyse(std::span<const float, kSpectrumWindow> samples,
                               std::span<float, kFftBins> magnitudes) noexcept {
  State& s = *state_;
  for (std::size_t i = 0; i < kSpectrumWindow; ++i) s.windowed[i] = samples[i] * s.window[i];
  kiss_fftr(s.plan.get(), s.windowed.data(), s.bins.data());
  // A bin's parts are far from overflowing a float: the plain root is
  // exact enough, and a loop of it vectorises where hypot would not.
  for (std::size_t k = 0; k < kFftBins; ++k) {
    const float re = s.bins[k].r;
    const float im = s.bins[k].i;
    magnitudes[k] = std::sqrt(re * re + im * im) * s.scale;
  }
}

}  // namespace larkspin::engine
