// fftData: what the visuals read.
#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <random>
#include <stdexcept>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/History.h"
#include "engine/RealFft.h"
#include "engine/SpectrumAnalyser.h"

namespace larkspin::engine::testing {
namespace {

using Bins = std::array<float, kFftBins>;

TEST(Spectrum, AFullScaleSineOnABinReadsCloseToOneThere) {
  auto engine = offlineEngine();
  const ChannelHandle h = engine->createStream(fixture("sine-bin64.wav"));
  ASSERT_TRUE(engine->play(h, true));
  // Fills the analysis window with the sine before reading. Samples from before the start read as
  // silence, and a window partly silent would lower the peak and spread it over more bins.
  render(*engine, kRate / 2);
  Bins bins{};
  ASSERT_EQ(engine->fftData(h, bins), static_cast<std::int32_t>(kFftBins));
  const auto peak = std::max_element(bins.begin(), bins.end());
  EXPECT_EQ(peak - bins.begin(), 64);
  EXPECT_NEAR(*peak, 1.0f, 0.01f);
  EXPECT_NEAR(bins[63], 0.5f, 0.01f) << "Hann leaks half into each neighbour";
  // Bins 60 and 200 lie beyond the direct neighbours 63 and 65, the only ones the Hann window
  // leaks into when a whole number of cycles fits.
  EXPECT_LT(bins[60], 1e-3f);
  EXPECT_LT(bins[200], 1e-3f);
}

TEST(Spectrum, ScalesSinesOnEveryBinAlike) {
  SpectrumAnalyser analyser;
  // The bins read amplitude, not power: a sine of 0.25 must give 0.25, where power would give
  // 0.0625. Each bin + 3 must also stay a valid index, up to 1003 here.
  for (const std::size_t bin : {1u, 17u, 300u, 1000u}) {
    std::array<float, kSpectrumWindow> samples{};
    for (std::size_t i = 0; i < samples.size(); ++i)
      samples[i] = static_cast<float>(0.25 * std::sin(2.0 * M_PI * static_cast<double>(bin * i) / kSpectrumWindow));
    Bins bins{};
    analyser.analyse(samples, bins);
    EXPECT_NEAR(bins[bin], 0.25f, 1e-4f) << bin;
    EXPECT_LT(bins[bin + 3], 1e-4f) << bin;
  }
}

// Against the definition, summed in double precision, for random samples of
// every size the passes treat differently (only the first, second and
// separating passes at 16; several later ones at 2048).
TEST(RealFft, MatchesThePlainTransformAtEverySize) {
  // The fixed seed gives the same samples on every run, so a failure can be repeated.
  std::mt19937 random(11);
  std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
  for (const std::size_t size : {16u, 32u, 64u, 256u, 2048u}) {
    std::vector<float> samples(size);
    std::generate(samples.begin(), samples.end(), [&] { return sample(random); });
    RealFft fft(size);
    // A real transform has size / 2 + 1 distinct bins, 9 for a size of 16. The 99s make a bin that
    // transform leaves unwritten show up as a large error.
    std::vector<float> re(size / 2 + 1, 99.0f), im(size / 2 + 1, 99.0f);
    fft.transform(samples, re, im);
    double worst = 0.0;
    for (std::size_t k = 0; k <= size / 2; ++k) {
      std::complex<double> sum;
      // Taking k * n modulo size keeps the angle within one turn without changing its value: at
      // size 16, k = 8 and n = 15 give 120 % 16 = 8, half a turn.
      for (std::size_t n = 0; n < size; ++n)
        sum += static_cast<double>(samples[n]) *
               std::polar(1.0, -2.0 * M_PI * static_cast<double>(k * n % size) / static_cast<double>(size));
      // Comparing complex values catches a wrong sign or phase, which magnitudes alone would hide.
      worst = std::max(worst, std::abs(sum - std::complex<double>(re[k], im[k])));
    }
    // Rounding grows with the passes; the bins reach about sqrt(size).
    EXPECT_LT(worst, 1e-5 * static_cast<double>(size)) << size;
  }
}

TEST(RealFft, RefusesSizesItCannotTransform) {
  // 24 and 1000 are not powers of two; 8 is one, but too short.
  for (const std::size_t size : {0u, 1u, 8u, 24u, 1000u}) EXPECT_THROW(RealFft{size}, std::invalid_argument) << size;
}

TEST(Spectrum, FailsForNoChannelAndIsSilentWhenNothingIsHeard) {
  auto engine = offlineEngine();
  Bins bins{};
  bins.fill(7.0f);
  EXPECT_EQ(engine->fftData(kNoChannel, bins), kFftFailed);
  EXPECT_EQ(bins[0], 7.0f) << "a failure leaves the buffer alone";

  const ChannelHandle h = engine->createStream(fixture("sine-bin64.wav"));
  // A channel that has not started is no failure: the call succeeds and overwrites the 7s with
  // zeros.
  EXPECT_EQ(engine->fftData(h, bins), static_cast<std::int32_t>(kFftBins));
  EXPECT_TRUE(std::all_of(bins.begin(), bins.end(), [](float b) { return b == 0.0f; })) << "not playing yet";

  ASSERT_TRUE(engine->play(h, true));
  render(*engine, 4096);
  // The sine has been rendered by now, so the zeros must come from the paused state and not from a
  // lack of samples.
  ASSERT_TRUE(engine->pause(h));
  EXPECT_EQ(engine->fftData(h, bins), static_cast<std::int32_t>(kFftBins));
  EXPECT_TRUE(std::all_of(bins.begin(), bins.end(), [](float b) { return b == 0.0f; })) << "paused";

  ASSERT_TRUE(engine->freeStream(h));
  EXPECT_EQ(engine->fftData(h, bins), kFftFailed);
}

TEST(Spectrum, HistorySkipsWhatIsStillQueuedInTheOutput) {
  History history;
  // Each sample's value is its own index, so a value read back tells which sample it was.
  for (int i = 0; i < 5000; ++i) history.push(static_cast<float>(i));
  std::array<float, kSpectrumWindow> window{};
  history.copyWindow(window, 0);
  EXPECT_EQ(window.back(), 4999.0f);
  EXPECT_EQ(window.front(), 4999.0f - (kSpectrumWindow - 1));
  history.copyWindow(window, 1000);
  EXPECT_EQ(window.back(), 3999.0f) << "1000 samples not heard yet";
  // Leaves out 4000 of 5000, so samples 0 to 999 fill the last 1000 places and silence the rest.
  history.copyWindow(window, 4000);
  EXPECT_EQ(window.back(), 999.0f);
  EXPECT_EQ(window.front(), 0.0f) << "before the first sample reads as silence";
  EXPECT_EQ(window[kSpectrumWindow - 1000], 0.0f);
}

TEST(Spectrum, HistoryReadsAcrossTheRingsEndAndNotWhatItWroteOver) {
  History history;
  constexpr int kWritten = 17000;  // past the ring's end: slots 0..615 hold 16384..16999
  for (int i = 0; i < kWritten; ++i) history.push(static_cast<float>(i));
  std::array<float, kSpectrumWindow> window{};
  history.copyWindow(window, 0);
  for (std::size_t i = 0; i < kSpectrumWindow; ++i)
    ASSERT_EQ(window[i], static_cast<float>(kWritten - kSpectrumWindow + i)) << i;
  // Ending at 2000: samples 0..615 were written over by 16384..16999.
  history.copyWindow(window, kWritten - 2000);
  EXPECT_EQ(window.back(), 1999.0f);
  // Of the samples before 2000, 616 to 1999 survive. Those 1384 sit at the window's end, so the
  // first is 1384 places before it.
  const std::size_t firstKept = kSpectrumWindow - (2000 - 616);
  EXPECT_EQ(window[firstKept], 616.0f);
  EXPECT_EQ(window[firstKept - 1], 0.0f) << "written over: silence, not a newer sample";
  EXPECT_EQ(window.front(), 0.0f);
  // Skipping all 17000 samples puts the window wholly before sample 0, so it is silent although
  // the ring is full.
  history.copyWindow(window, kWritten);
  EXPECT_TRUE(std::all_of(window.begin(), window.end(), [](float s) { return s == 0.0f; }));
}

}  // namespace
}  // namespace larkspin::engine::testing
