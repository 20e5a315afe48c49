/*
 * Feeds hand-built spectra to the band analysis one frame at a time and checks the level,
 * whole-number value, ripple front and envelopes it leaves. Each test starts from a fresh
 * SpectrumBands, whose state carries over from one analyse call to the next, so the order and
 * number of calls decide the expected figures. Band levels are mostly chosen as x.5, which keeps
 * rounding noise from changing the truncated value.
 */
#include "VisualsFixtures.h"
#include "visuals/SpectrumBands.h"

#include <gtest/gtest.h>

#include <vector>

namespace larkspin {
namespace {

using test::spectrumFor;
using test::spectrumWithBand;

constexpr std::array<float, kFftBins> kSilence{};

TEST(BandTable, EdgesFollowTheRuleAndLeaveBinZeroOut) {
  const auto table = bandTable();
  // Entry 0 is a placeholder that the loop skips. Starting previous at 0 makes band 1 begin at bin
  // 1, and each later band must begin right after the one before it, with no gap or overlap.
  const std::array<int32_t, kBandSlots> lasts = {0, 2, 5, 13, 32, 76, 181, 430, 1023};
  int32_t previous = 0;
  for (size_t band = 1; band < kBandSlots; ++band) {
    EXPECT_EQ(table[band].first, previous + 1) << band;
    EXPECT_EQ(table[band].last, lasts[band]) << band;
    previous = table[band].last;
  }
}

TEST(SpectrumBands, LevelFollowsTheBandSumAndTheWidth) {
  // A sum spread over the band's bins counts like the same sum in one bin;
  // bins outside the band (bin 0, the next band) do not count.
  std::array<float, kFftBins> bins{};
  // Inverts the level formula, level = 255 x 1.1 x sqrt(sum / log10(width + 10)), for the 19 bins
  // 14 to 32. A level of 120.5 needs a sum of about 0.27.
  const double sum = std::pow(120.5 / (255.0 * static_cast<double>(1.1f)), 2.0) * std::log10(19.0 + 10.0);
  for (size_t bin = 14; bin <= 32; ++bin) bins[bin] = static_cast<float>(sum / 19.0);
  bins[0] = 50.0f;
  bins[13] = 0.0f;
  SpectrumBands bands;
  bands.analyse(bins);
  EXPECT_NEAR(bands.bandLevel()[4], 120.5f, 1e-3f);
  EXPECT_EQ(bands.bandValue()[4], 120);
  EXPECT_EQ(bands.bandValue()[3], 0);
}

TEST(SpectrumBands, LoudBandIsCappedAt255) {
  SpectrumBands bands;
  std::array<float, kFftBins> bins{};
  bins.fill(1.0e6f);
  bands.analyse(bins);
  for (size_t band = 1; band < kBandSlots; ++band) {
    EXPECT_EQ(bands.bandLevel()[band], 255.0f) << band;
    EXPECT_EQ(bands.bandValue()[band], 255) << band;
  }
}

TEST(SpectrumBands, SilenceDecaysByNineTenthsUntilValuesReachZero) {
  SpectrumBands bands;
  std::array<float, kFftBins> loud{};
  loud.fill(1.0e6f);
  bands.analyse(loud);
  bands.analyse(kSilence);
  // The exact comparison holds only if the factor is single-precision 0.9 widened to double and
  // the result is rounded to float once.
  EXPECT_EQ(bands.bandLevel()[1], static_cast<float>(static_cast<double>(0.9f) * 255.0));
  int frames = 1;
  while (bands.bandLevel()[1] >= 1.0f) {
    bands.analyse(kSilence);
    ++frames;
  }
  // The count includes the silent frame before the loop. 255 x 0.9^52 is about 1.06 and 255 x
  // 0.9^53 about 0.96, so frame 53 is the first below 1, where truncation gives 0.
  EXPECT_EQ(frames, 53);
  for (size_t band = 1; band < kBandSlots; ++band) EXPECT_EQ(bands.bandValue()[band], 0) << band;
}

TEST(SpectrumBands, ReleaseBlendsTowardALowerLevel) {
  SpectrumBands bands;
  bands.analyse(spectrumWithBand(2, 200.5));
  bands.analyse(spectrumWithBand(2, 100.5));
  // 0.9 x 200.5 + 0.1 x 100.5 = 190.5 (with the single-precision factors).
  EXPECT_NEAR(bands.bandLevel()[2], 190.5f, 1e-4f);
  EXPECT_EQ(bands.bandValue()[2], 190);
}

TEST(SpectrumBands, StepToASteadyLevelSweepsTheRippleEvery14Frames) {
  SpectrumBands bands;
  for (int i = 0; i < 500; ++i) bands.analyse(kSilence);
  EXPECT_GT(bands.bandRipple()[6], 255);  // climbed past the scale, lights nothing
  std::vector<int32_t> fronts;
  for (int i = 0; i < 16; ++i) {
    bands.analyse(spectrumWithBand(6, 200.5));
    EXPECT_EQ(bands.bandValue()[6], 200);
    fronts.push_back(bands.bandRipple()[6]);
  }
  // The front starts at the band's value and climbs 4 a frame: 200 + 13 x 4 = 252. The next step
  // would give 256, past the scale, so it restarts at 200.
  const std::vector<int32_t> expected = {200, 204, 208, 212, 216, 220, 224, 228, 232, 236, 240, 244, 248, 252, 200, 204};
  EXPECT_EQ(fronts, expected);
}

TEST(SpectrumBands, LevelOvertakingTheFrontPlacesIt10Above) {
  SpectrumBands bands;
  bands.analyse(spectrumWithBand(3, 200.5));
  bands.analyse(spectrumWithBand(3, 200.5));
  ASSERT_EQ(bands.bandRipple()[3], 204);
  // The front's next step would reach only 208, below the new value 230, so it is placed at 230 +
  // 10.
  bands.analyse(spectrumWithBand(3, 230.5));
  EXPECT_EQ(bands.bandValue()[3], 230);
  EXPECT_EQ(bands.bandRipple()[3], 240);
}

TEST(SpectrumBands, SilentFrontStaysAboveTheScaleForever) {
  SpectrumBands bands;
  // Climbing 4 a frame without a stop would reach about 400000; the bound of 259 shows that the
  // front halts after its first step past 255.
  for (int i = 0; i < 100000; ++i) bands.analyse(kSilence);
  for (size_t band = 1; band < kBandSlots; ++band) {
    EXPECT_GT(bands.bandRipple()[band], 255);
    EXPECT_LE(bands.bandRipple()[band], 259);
  }
  bands.analyse(spectrumWithBand(1, 30.5));
  EXPECT_EQ(bands.bandRipple()[1], 30);
}

TEST(SpectrumBands, EnvelopesCreepTowardASteadyLevelAndArePushedApart) {
  SpectrumBands bands;
  const float level = 120.5f;
  bands.analyse(spectrumWithBand(5, level));
  // Rising past the upper envelope pulls it up at once; the lower one creeps.
  EXPECT_EQ(bands.upperEnvelope()[5], level);
  EXPECT_NEAR(bands.lowerEnvelope()[5], 0.03 * level, 1e-4);
  int pushes = 0;
  for (int frame = 0; frame < 400; ++frame) {
    const double upperBefore = bands.upperEnvelope()[5];
    const double lowerBefore = bands.lowerEnvelope()[5];
    bands.analyse(spectrumWithBand(5, level));
    const double upper = bands.upperEnvelope()[5];
    const double lower = bands.lowerEnvelope()[5];
    // Where the lower envelope would be after the creep alone; a larger difference than float
    // rounding explains means the pair was pushed apart. The upper one stands at 120.5 while the
    // lower one climbs, so after 29 frames the gap would be 120.5 x 0.97^29, about 49.8, and a
    // push widens it to about 99.8.
    const double crept = 0.97 * lowerBefore + 0.03 * level;
    if (std::abs(lower - crept) > 1e-3) {
      // A push: 25 each way after the 3% creep.
      ++pushes;
      EXPECT_NEAR(lower, crept - 25.0, 1e-3) << frame;
      EXPECT_NEAR(upper, 0.97 * upperBefore + 0.03 * level + 25.0, 1e-3) << frame;
    }
    EXPECT_GE(upper - lower, 50.0) << frame;
    EXPECT_LE(lower, level) << frame;
    EXPECT_GE(upper, level) << frame;
  }
  EXPECT_GT(pushes, 3);
}

TEST(SpectrumBands, FailedRequestCountsAsSilence) {
  test::FakeAudioEngine engine;
  engine.spectrum = spectrumWithBand(4, 200.5);
  SpectrumBands bands;
  bands.analyseSpectrum(engine, 7);
  EXPECT_EQ(engine.lastChannel, 7u);
  EXPECT_EQ(bands.bandValue()[4], 200);

  // The fake now fills the buffer with 1000s, which would drive the bands to 255 if they were
  // used. Band 4 must instead release from 200.5 as in silence, and the others stay at 0.
  engine.fftResult = kFftFailed;
  bands.analyseSpectrum(engine, kNoChannel);
  EXPECT_EQ(bands.bandLevel()[4], static_cast<float>(static_cast<double>(0.9f) * 200.5));
  for (size_t band = 1; band < kBandSlots; ++band) {
    if (band != 4) {
      EXPECT_EQ(bands.bandLevel()[band], 0.0f) << band;
    }
  }
}

}  // namespace
}  // namespace larkspin
