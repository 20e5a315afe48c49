// Channel control through the offline engine: slides, end notices, handles,
// argument checks, init and master volume.
#include <algorithm>

#include "EngineTestSupport.h"

namespace larkspin::engine::testing {
namespace {

// The DC fixture holds a constant 0.5, so the left output is 0.5 x gain.
class Slides : public ::testing::Test {
 protected:
  // Each test starts with one channel already playing from its beginning, so the first rendered
  // frame is frame 0 of the slide under test.
  void SetUp() override {
    h = engine->createStream(fixture("dc-half.wav"));
    ASSERT_NE(h, kNoChannel);
    ASSERT_TRUE(engine->play(h, true));
  }
  // Index of the first frame whose left gain is within 0.0005 of target.
  static std::size_t firstFrameAt(const std::vector<float>& out, float target) {
    // Samples are interleaved, so frame i has its left sample at 2 * i. Dividing by the constant
    // 0.5 input leaves the gain.
    for (std::size_t i = 0; i < out.size() / 2; ++i)
      if (std::abs(out[2 * i] / 0.5f - target) < 0.0005f) return i;
    // A target never reached gives the frame count, which then fails the caller's EXPECT_NEAR as a
    // far too late frame.
    return out.size();
  }
  std::unique_ptr<SoundEngine> engine = offlineEngine();
  ChannelHandle h = kNoChannel;
};

// Volumes are in percent, 100 being unity gain.
struct SlideCase {
  int from;
  int to;
  std::uint32_t ms;
};

class SlideTiming : public Slides, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(SlideTiming, ReachesItsTargetWithinTenMillisecondsOfTheTimeAsked) {
  const SlideCase c = GetParam();
  // Sets the starting volume at once; the slide then runs from there.
  ASSERT_TRUE(engine->setAttributes(h, 0, c.from, kKeepPan));
  // The pan of -1 lies on the left side, where the left output keeps full level, so the gain
  // measured there is the volume's alone.
  ASSERT_TRUE(engine->slideAttributes(h, kKeepRate, c.to, -1, c.ms));
  // The extra 300 ms show that the level holds after the slide. For 500 ms the target is due at
  // frame 22050, give or take the 441 frames of 10 ms.
  const std::vector<float> out = render(*engine, msToFrames(c.ms + 300));
  const std::size_t reached = firstFrameAt(out, static_cast<float>(c.to) / 100.0f);
  EXPECT_NEAR(static_cast<double>(reached), static_cast<double>(msToFrames(c.ms)), static_cast<double>(msToFrames(10)));
  // Monotonic on the way, steady after.
  for (std::size_t i = 1; i < out.size() / 2; ++i)
    ASSERT_TRUE(c.to > c.from ? out[2 * i] >= out[2 * i - 2] : out[2 * i] <= out[2 * i - 2]) << i;
  // The last left sample is at size - 2, the last right one at size - 1.
  EXPECT_NEAR(out[out.size() - 2], 0.5f * static_cast<float>(c.to) / 100.0f, 1e-6f);
}

// The player's slides: fade-in, seek dip, dip end; and a long one.
INSTANTIATE_TEST_SUITE_P(PlayerSlides, SlideTiming,
                         ::testing::Values(SlideCase{0, 100, 500}, SlideCase{100, 1, 200}, SlideCase{1, 100, 200},
                                           SlideCase{30, 70, 1500}));

TEST_F(Slides, PanSlidesWithVolumeAndBalancesTheFarSide) {
  // A pan of -50 halves the right side, 0.5 x 0.5 = 0.25, and leaves the left at 0.5. The volume
  // is kept, so the pan alone accounts for the difference.
  ASSERT_TRUE(engine->slideAttributes(h, kKeepRate, kKeepVolume, -50, 100));
  const std::vector<float> out = render(*engine, msToFrames(150));
  EXPECT_FLOAT_EQ(out[out.size() - 2], 0.5f) << "the near side stays at unity";
  EXPECT_NEAR(out[out.size() - 1], 0.25f, 1e-6f) << "the far side is turned down";
}

TEST_F(Slides, FadeOutAndStopEndsSilentAndStoppedWithoutANotice) {
  int notices = 0;
  // The fixture's engine is already initialised and would refuse a listener, so this test builds
  // its own and sets the listener before init.
  auto quiet = SoundEngine::offline();
  ASSERT_TRUE(quiet->setEndListener([&](ChannelHandle) { ++notices; }));
  ASSERT_TRUE(quiet->init(1, kRate));
  const ChannelHandle c = quiet->createStream(fixture("dc-half.wav"));
  ASSERT_TRUE(quiet->notifyAtEnd(c));
  ASSERT_TRUE(quiet->play(c, true));
  ASSERT_TRUE(quiet->slideAttributes(c, kKeepRate, kFadeOutAndStop, kKeepPan, 300));
  std::vector<float> out(msToFrames(600) * 2);
  // The buffer holds 600 ms, but renderFrames returns how many frames had sound: 300 ms, or 13230
  // frames.
  const std::size_t sounding = quiet->renderFrames(out);
  EXPECT_EQ(sounding, msToFrames(300)) << "the sound ends where the fade does";
  EXPECT_EQ(quiet->isActive(c), kChannelStopped);
  // Positions count four to a frame here, so the channel stops at 13230 x 4 = 52920.
  EXPECT_EQ(quiet->position(c), msToFrames(300) * 4) << "the fade stops the channel exactly there";
  EXPECT_EQ(out[2 * (sounding - 1)], 0.0f);
  // Halfway through, a straight fade has a gain near 0.5 and an output near 0.25. The bound
  // catches a channel cut off early instead of faded.
  EXPECT_GT(out[2 * (sounding / 2)], 0.2f);
  EXPECT_EQ(notices, 0);
  // At once with 0 ms.
  ASSERT_TRUE(quiet->play(c, true));
  ASSERT_TRUE(quiet->slideAttributes(c, kKeepRate, kFadeOutAndStop, kKeepPan, 0));
  // Checked with no render in between: a 0 ms fade stops the channel inside the call itself.
  EXPECT_EQ(quiet->isActive(c), kChannelStopped);
}

TEST_F(Slides, WaitWhileTheChannelIsPaused) {
  ASSERT_TRUE(engine->setAttributes(h, 0, 0, kKeepPan));
  ASSERT_TRUE(engine->slideAttributes(h, kKeepRate, 100, kKeepPan, 100));
  render(*engine, msToFrames(50));
  ASSERT_TRUE(engine->pause(h));
  render(*engine, msToFrames(500));
  // False resumes the channel where it paused. Half of the 100 ms slide was done by then, so full
  // gain is due 50 ms later, at frame 2205 of this render.
  ASSERT_TRUE(engine->play(h, false));
  const std::vector<float> out = render(*engine, msToFrames(100));
  EXPECT_NEAR(static_cast<double>(firstFrameAt(out, 1.0f)), static_cast<double>(msToFrames(50)), 5.0)
      << "the slide went on only while playing";
}

// End notices: exactly once per armed channel that plays out.
class EndNotices : public ::testing::Test {
 protected:
  void SetUp() override {
    // The listener must be in place before init, which is why the engine member is created without
    // being initialised.
    ASSERT_TRUE(engine->setEndListener([this](ChannelHandle h) { notices.push_back(h); }));
    ASSERT_TRUE(engine->init(1, kRate));
  }
  std::unique_ptr<SoundEngine> engine = SoundEngine::offline();
  std::vector<ChannelHandle> notices;
};

// The channels are rendered together and end at different times, so the order of the notices is
// checked as well as their number.
TEST_F(EndNotices, ComeOncePerChannelThatPlaysOut) {
  const ChannelHandle stream = engine->createStream(fixture("tone-44k-stereo.wav"));
  const ChannelHandle module = engine->loadModule(kS3m);
  const ChannelHandle unarmed = engine->createStream(fixture("tone-44k-stereo.wav"));
  for (const ChannelHandle h : {stream, module, unarmed}) ASSERT_TRUE(engine->play(h, true));
  // Arming works on a channel that is already playing; further down it is done before play.
  ASSERT_TRUE(engine->notifyAtEnd(stream));
  ASSERT_TRUE(engine->notifyAtEnd(module));
  ASSERT_TRUE(engine->notifyAtEnd(module)) << "arming twice still gives one notice";
  // One second in, nothing has ended. By three seconds both tones are over, but the unarmed one
  // gives no notice, and the module needs the long render after that.
  render(*engine, kRate);
  EXPECT_TRUE(notices.empty());
  render(*engine, 2 * kRate);
  EXPECT_EQ(notices, std::vector<ChannelHandle>{stream});
  render(*engine, 200 * kRate);
  EXPECT_EQ(notices, (std::vector<ChannelHandle>{stream, module}));
  // Played again without arming: no notice; armed again: one more.
  ASSERT_TRUE(engine->play(stream, true));
  render(*engine, 3 * kRate);
  EXPECT_EQ(notices.size(), 2u);
  ASSERT_TRUE(engine->notifyAtEnd(stream));
  ASSERT_TRUE(engine->play(stream, true));
  render(*engine, 3 * kRate);
  EXPECT_EQ(notices, (std::vector<ChannelHandle>{stream, module, stream}));
}

TEST_F(EndNotices, NeverComeForStopPauseOrFree) {
  const ChannelHandle stopped = engine->createStream(fixture("tone-44k-stereo.wav"));
  const ChannelHandle paused = engine->createStream(fixture("tone-44k-stereo.wav"));
  const ChannelHandle freed = engine->createStream(fixture("tone-44k-stereo.wav"));
  for (const ChannelHandle h : {stopped, paused, freed}) {
    ASSERT_TRUE(engine->notifyAtEnd(h));
    ASSERT_TRUE(engine->play(h, true));
  }
  // At four to a frame this is frame 75000, about 1.7 s in. Being near the end, a channel that
  // wrongly played on would finish well within the 5 s rendered below.
  ASSERT_TRUE(engine->setPosition(stopped, 300'000));
  ASSERT_TRUE(engine->setPosition(paused, 300'000));
  ASSERT_TRUE(engine->setPosition(freed, 300'000));
  render(*engine, 1000);
  ASSERT_TRUE(engine->stop(stopped));
  ASSERT_TRUE(engine->pause(paused));
  ASSERT_TRUE(engine->freeStream(freed));
  render(*engine, 5 * kRate);
  EXPECT_TRUE(notices.empty());
}

TEST(Handles, AreNeverZeroAndNotReusedAfterAFree) {
  auto engine = offlineEngine();
  std::vector<ChannelHandle> seen;
  for (int i = 0; i < 100; ++i) {
    // Each handle is freed before the next is made, so the table has room to use the same slot
    // again, and the handle must still differ.
    const ChannelHandle h = engine->createStream(fixture("tone-44k-stereo.wav"));
    ASSERT_NE(h, kNoChannel);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), h), 0) << "handle reused";
    seen.push_back(h);
    ASSERT_TRUE(engine->freeStream(h));
  }
  // A freed handle must be refused by each call, not reach whatever channel has since taken its
  // place.
  const ChannelHandle dead = seen.back();
  EXPECT_EQ(engine->isActive(dead), kChannelStopped);
  EXPECT_EQ(engine->position(dead), kPositionError);
  EXPECT_FALSE(engine->play(dead, true));
  EXPECT_FALSE(engine->stop(dead));
  EXPECT_FALSE(engine->setPosition(dead, 0));
  EXPECT_FALSE(engine->freeStream(dead));
  EXPECT_FALSE(engine->notifyAtEnd(dead));
  EXPECT_FALSE(engine->stop(kNoChannel));
}

TEST(Handles, FreeOfTheWrongKindDoesNothing) {
  auto engine = offlineEngine();
  const ChannelHandle stream = engine->createStream(fixture("tone-44k-stereo.wav"));
  const ChannelHandle module = engine->loadModule(kS3m);
  EXPECT_FALSE(engine->freeModule(stream));
  EXPECT_FALSE(engine->freeStream(module));
  // A readable position shows that the refused free left the channel alive.
  EXPECT_NE(engine->position(stream), kPositionError);
  EXPECT_NE(engine->position(module), kPositionError);
  EXPECT_TRUE(engine->freeStream(stream));
  EXPECT_TRUE(engine->freeModule(module));
}

TEST(Handles, RunOutAtTheTableSizeAndComeBackAfterAFree) {
  auto engine = offlineEngine();
  std::vector<ChannelHandle> live;
  for (std::size_t i = 0; i < kMaxChannels; ++i) live.push_back(engine->createStream(fixture("tone-44k-stereo.wav")));
  EXPECT_EQ(std::count(live.begin(), live.end(), kNoChannel), 0);
  EXPECT_EQ(engine->createStream(fixture("tone-44k-stereo.wav")), kNoChannel);
  // Freed from the middle of a full table, so the next create has to find that gap and can't just
  // append.
  ASSERT_TRUE(engine->freeStream(live[10]));
  EXPECT_NE(engine->createStream(fixture("tone-44k-stereo.wav")), kNoChannel);
}

struct AttributeCase {
  std::int32_t rate;
  std::int32_t volume;
  std::int32_t pan;
  bool accepted;
};

class Attributes : public ::testing::TestWithParam<AttributeCase> {};

// Setting and sliding must agree on what they accept, so each row is tried on both.
TEST_P(Attributes, AcceptOnlyTheirRanges) {
  auto engine = offlineEngine();
  const ChannelHandle h = engine->createStream(fixture("dc-half.wav"));
  const AttributeCase c = GetParam();
  EXPECT_EQ(engine->setAttributes(h, c.rate, c.volume, c.pan), c.accepted);
  EXPECT_EQ(engine->slideAttributes(h, c.rate, c.volume, c.pan, 10), c.accepted);
}

// Volume takes 0 to 100 and pan -100 to 100, each also taking its keep value. A rate of 0 or
// kKeepRate passes, while a real rate such as 22050 is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, Attributes,
    ::testing::Values(AttributeCase{0, 0, kKeepPan, true}, AttributeCase{kKeepRate, 100, -1, true},
                      AttributeCase{0, kKeepVolume, 100, true}, AttributeCase{0, 50, -100, true},
                      AttributeCase{0, 101, 0, false}, AttributeCase{0, -3, 0, false}, AttributeCase{0, 50, 101, false},
                      AttributeCase{0, 50, -102, false}, AttributeCase{22050, 50, 0, false}));

TEST(Attributes, FadeOutAndStopIsOnlyASlideTarget) {
  auto engine = offlineEngine();
  const ChannelHandle h = engine->createStream(fixture("dc-half.wav"));
  // Fading out and stopping needs a duration, which setAttributes doesn't have.
  EXPECT_FALSE(engine->setAttributes(h, 0, kFadeOutAndStop, kKeepPan));
  EXPECT_TRUE(engine->slideAttributes(h, kKeepRate, kFadeOutAndStop, kKeepPan, 10));
}

TEST(Init, GatesEveryLoad) {
  auto engine = SoundEngine::offline();
  EXPECT_EQ(engine->createStream(fixture("tone-44k-stereo.wav")), kNoChannel);
  EXPECT_EQ(engine->loadModule(kS3m), kNoChannel);
  EXPECT_EQ(engine->volume(), kVolumeUnavailable);
  EXPECT_FALSE(engine->setVolume(50));
  // The refused inits must leave the engine untouched, since the valid one after them has to
  // succeed.
  EXPECT_FALSE(engine->init(0, kRate)) << "device 0 is refused";
  EXPECT_FALSE(engine->init(2, kRate));
  EXPECT_FALSE(engine->init(1, 1000));
  ASSERT_TRUE(engine->init(1, kRate));
  EXPECT_FALSE(engine->init(1, kRate)) << "already initialised";
  EXPECT_FALSE(engine->setEndListener([](ChannelHandle) {})) << "the listener is set before init";
  EXPECT_NE(engine->createStream(fixture("tone-44k-stereo.wav")), kNoChannel);
}

TEST(Init, FailsWithoutAnOutputDeviceAndLoadsThenFail) {
  // The factory returns no sink, so init fails and the engine answers as if init had never been
  // called.
  SoundEngine engine([](std::uint32_t) { return std::unique_ptr<OutputSink>(); });
  EXPECT_FALSE(engine.init(1, kRate));
  EXPECT_EQ(engine.createStream(fixture("tone-44k-stereo.wav")), kNoChannel);
  EXPECT_EQ(engine.loadModule(kS3m), kNoChannel);
  EXPECT_EQ(engine.volume(), kVolumeUnavailable);
}

TEST(MasterVolume, FollowsTheLoudnessCurveAndStaysInRange) {
  auto engine = offlineEngine();
  EXPECT_EQ(engine->volume(), 100u);
  const ChannelHandle h = engine->createStream(fixture("dc-half.wav"));
  ASSERT_TRUE(engine->play(h, true));
  // The cube of the fraction: even steps of ten are even steps of loudness.
  struct Case {
    std::uint32_t volume;
    float level;  // of the 0.5 DC input
  };
  // At 50 the gain is 0.5 cubed, 0.125, and 0.125 x 0.5 gives 0.0625. The row for 0 comes last
  // because the volume check after the loop expects it.
  for (const Case c : {Case{100, 0.5f}, Case{50, 0.0625f}, Case{40, 0.032f}, Case{10, 0.0005f}, Case{0, 0.0f}}) {
    ASSERT_TRUE(engine->setVolume(c.volume));
    EXPECT_EQ(engine->volume(), c.volume);
    const std::vector<float> out = render(*engine, 2048);
    // Looking at the last frame alone leaves the gain the whole block to settle.
    EXPECT_NEAR(out[out.size() - 2], c.level, 1e-6f) << "volume " << c.volume;
  }
  // A refused value must not be clamped or stored: the volume stays at the 0 set last.
  EXPECT_FALSE(engine->setVolume(101));
  EXPECT_EQ(engine->volume(), 0u);
  EXPECT_EQ(engine->isActive(h), kChannelPlaying) << "the master gain never touches the channel";
}

}  // namespace
}  // namespace larkspin::engine::testing
