// The loudness gain of a channel: where it sits in the chain, how it moves,
// and that a boost never clips.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "EngineTestSupport.h"

namespace larkspin::engine::testing {
namespace {

[[nodiscard]] float decibelsToGain(double decibels) { return static_cast<float>(std::pow(10.0, decibels / 20.0)); }

// The DC fixture holds a constant 0.5: the left output is 0.5 x the chain.
struct ChainCase {
  float gainDb;
  std::int32_t volume;
  std::uint32_t master;
  float expected;  // the output of a sample of 0.5
};

class GainChain : public ::testing::TestWithParam<ChainCase> {};

TEST_P(GainChain, ActsBeforeVolumeAndMasterFromTheFirstFrame) {
  const ChainCase c = GetParam();
  auto engine = offlineEngine();
  const ChannelHandle h = engine->createStream(fixture("dc-half.wav"));
  ASSERT_TRUE(engine->setTrackGain(h, c.gainDb));
  ASSERT_TRUE(engine->setAttributes(h, 0, c.volume, kKeepPan));
  ASSERT_TRUE(engine->setVolume(c.master));
  render(*engine, 2048);  // the master volume settles over its first block
  ASSERT_TRUE(engine->play(h, true));
  const std::vector<float> out = render(*engine, 1024);
  EXPECT_NEAR(out[0], c.expected, 1e-6f) << "the first frame already has the gain";
  EXPECT_NEAR(out[out.size() - 1], c.expected, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Chain, GainChain,
                         ::testing::Values(ChainCase{0.0f, 100, 100, 0.5f},               // unity: untouched
                                           ChainCase{-6.0206f, 100, 100, 0.25f},          // a cut
                                           ChainCase{-6.0206f, 50, 100, 0.125f},          // then the volume
                                           ChainCase{-6.0206f, 100, 50, 0.25f * 0.125f},  // then the master's cube
                                           ChainCase{3.0f, 100, 100, 0.5f * decibelsToGain(3.0)},  // a boost that fits
                                           ChainCase{12.0f, 100, 100, 1.0f},   // one held at full scale
                                           ChainCase{12.0f, 50, 100, 0.5f}));  // ... before the volume

TEST(TrackGain, ChangesWhilePlayingSlideOverFiftyMilliseconds) {
  auto engine = offlineEngine();
  const ChannelHandle h = engine->createStream(fixture("dc-half.wav"));
  ASSERT_TRUE(engine->play(h, true));
  render(*engine, 1000);
  ASSERT_TRUE(engine->setTrackGain(h, -12.0f));
  const std::vector<float> out = render(*engine, msToFrames(100));
  const float target = 0.5f * decibelsToGain(-12.0);
  EXPECT_GT(out[0], 0.49f) << "no jump";
  for (std::size_t i = 1; i < out.size() / 2; ++i) ASSERT_LE(out[2 * i], out[2 * i - 2]) << i;
  const std::size_t arrived = msToFrames(50);
  EXPECT_GT(out[2 * (arrived - 10)], target);
  EXPECT_NEAR(out[2 * arrived], target, 1e-6f);
}

// A boost that would take a full-scale sine past full scale holds it at
// full scale: a sine still (its RMS 0.707), not one squared off by
// clipping (whose RMS would near 1).
TEST(TrackGain, ABoostNeverTakesASamplePastFullScale) {
  auto engine = offlineEngine();
  const ChannelHandle h = engine->createStream(fixture("sine-bin64.wav"));
  ASSERT_TRUE(engine->setTrackGain(h, 20.0f));
  ASSERT_TRUE(engine->play(h, true));
  const std::vector<float> out = render(*engine, kRate / 2);
  float peak = 0.0f;
  double energy = 0.0;
  for (const float s : out) {
    peak = std::max(peak, std::fabs(s));
    energy += static_cast<double>(s) * s;
  }
  EXPECT_LE(peak, 1.0f);
  EXPECT_GT(peak, 0.99f);
  EXPECT_NEAR(std::sqrt(energy / static_cast<double>(out.size())), std::sqrt(0.5), 0.01);
}

TEST(TrackGain, TheSpectrumFollowsWhatIsHeard) {
  auto engine = offlineEngine();
  const ChannelHandle h = engine->createStream(fixture("sine-bin64.wav"));
  ASSERT_TRUE(engine->setTrackGain(h, -12.0f));
  ASSERT_TRUE(engine->play(h, true));
  render(*engine, kRate / 2);
  std::array<float, kFftBins> bins{};
  ASSERT_EQ(engine->fftData(h, bins), static_cast<std::int32_t>(kFftBins));
  EXPECT_NEAR(bins[64], decibelsToGain(-12.0), 0.01f);
}

TEST(TrackGain, RefusesBadHandlesAndGainsOutsideItsRange) {
  auto engine = offlineEngine();
  const ChannelHandle h = engine->createStream(fixture("dc-half.wav"));
  EXPECT_FALSE(engine->setTrackGain(kNoChannel, 0.0f));
  for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), kMinTrackGainDb - 0.01f, kMaxTrackGainDb + 0.01f})
    EXPECT_FALSE(engine->setTrackGain(h, bad)) << bad;
  EXPECT_TRUE(engine->setTrackGain(h, kMinTrackGainDb));
  EXPECT_TRUE(engine->setTrackGain(h, kMaxTrackGainDb));
  ASSERT_TRUE(engine->setTrackGain(h, 0.0f));
  ASSERT_TRUE(engine->play(h, true));
  EXPECT_EQ(render(*engine, 16)[0], 0.5f) << "the refused values changed nothing";
}

}  // namespace
}  // namespace larkspin::engine::testing
