// The live engine's mixer thread, against a fake output that takes frames
// faster than real time. Run under TSan to check the threading.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "EngineTestSupport.h"

namespace larkspin::engine::testing {
namespace {

using namespace std::chrono_literals;

// Takes a 10 ms period every 100 microseconds (100 times real time) and
// reports a fixed latency.
class FakeSink final : public OutputSink {
 public:
  explicit FakeSink(std::atomic<std::uint64_t>& frames) : frames_(frames) {}
  std::uint32_t periodFrames() const noexcept override { return 441; }
  bool write(std::span<const float> frames) noexcept override {
    frames_.fetch_add(frames.size() / 2);
    std::this_thread::sleep_for(100us);
    return true;
  }
  std::uint32_t delayFrames() noexcept override { return 1764; }

 private:
  std::atomic<std::uint64_t>& frames_;
};

// What the player does with a notice: hand it to another thread.
class NoticeBox {
 public:
  void post(ChannelHandle h) {
    const std::lock_guard lock(mutex_);
    handles_.push_back(h);
    ready_.notify_all();
  }
  bool waitFor(std::size_t count, std::chrono::seconds timeout) {
    std::unique_lock lock(mutex_);
    return ready_.wait_for(lock, timeout, [&] { return handles_.size() >= count; });
  }
  std::vector<ChannelHandle> handles() {
    const std::lock_guard lock(mutex_);
    return handles_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<ChannelHandle> handles_;
};

class LiveEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine.setEndListener([this](ChannelHandle h) { box.post(h); }));
    ASSERT_TRUE(engine.init(1, kRate));
  }
  std::atomic<std::uint64_t> written{0};
  NoticeBox box;
  SoundEngine engine{[this](std::uint32_t) { return std::make_unique<FakeSink>(written); }};
};

TEST_F(LiveEngine, PlaysOutWithOneNoticeWhileTheControlSideKeepsBusy) {
  const ChannelHandle module = engine.loadModule(kS3m);
  const ChannelHandle stream = engine.createStream(fixture("tone-44k-stereo.wav"));
  ASSERT_TRUE(engine.notifyAtEnd(stream));
  ASSERT_TRUE(engine.play(stream, true));
  ASSERT_TRUE(engine.play(module, true));
  ASSERT_TRUE(engine.slideAttributes(stream, kKeepRate, 30, -1, 500));

  // Another thread loads, plays and frees channels meanwhile.
  std::jthread churn([this](const std::stop_token& stop) {
    while (!stop.stop_requested()) {
      const ChannelHandle h = engine.createStream(fixture("tone-48k-mono.ogg"));
      engine.play(h, true);
      std::this_thread::sleep_for(1ms);
      engine.freeStream(h);
    }
  });
  std::array<float, kFftBins> bins{};
  std::uint64_t lastPosition = 0;
  while (!box.waitFor(1, 0s)) {
    const std::uint64_t position = engine.position(stream);
    ASSERT_GE(position, lastPosition);
    lastPosition = position;
    ASSERT_EQ(engine.fftData(module, bins), static_cast<std::int32_t>(kFftBins));
    ASSERT_TRUE(engine.setVolume(static_cast<std::uint32_t>(position % 101)));
    ASSERT_TRUE(engine.setPosition(module, position % 13));
    std::this_thread::sleep_for(200us);
  }
  churn.request_stop();
  churn.join();
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(box.handles(), std::vector<ChannelHandle>{stream});
  EXPECT_EQ(engine.isActive(stream), kChannelStopped);
  EXPECT_EQ(engine.isActive(module), kChannelPlaying);
  EXPECT_GE(written.load(), 88200u);
}

// Keeps the loudest sample of each period the mixer writes. Takes a period
// every 100 microseconds (about 100 times real time).
class PeakSink final : public OutputSink {
 public:
  explicit PeakSink(std::vector<float>& peaks) : peaks_(peaks) {}
  std::uint32_t periodFrames() const noexcept override { return static_cast<std::uint32_t>(kBlockFrames); }
  bool write(std::span<const float> frames) noexcept override {
    float peak = 0.0f;
    for (const float sample : frames) peak = std::max(peak, std::abs(sample));
    if (peaks_.size() < peaks_.capacity()) peaks_.push_back(peak);
    std::this_thread::sleep_for(100us);
    return true;
  }
  std::uint32_t delayFrames() noexcept override { return 0; }

 private:
  std::vector<float>& peaks_;  // reserved by the test; read once the thread is joined
};

// The GUI thread reads positions and spectra and sets attributes on every
// frame; none of that may cost the mixer a block. A steady tone must come
// out whole: every period from its first to its last carries sound, and
// there are exactly as many as the tone fills.
TEST(LiveMixer, ControlCallsNeverCostTheMixerABlock) {
  std::vector<float> peaks;
  peaks.reserve(100'000);  // more periods than the mixer writes in this test
  {
    NoticeBox box;
    SoundEngine engine{[&peaks](std::uint32_t) { return std::make_unique<PeakSink>(peaks); }};
    ASSERT_TRUE(engine.setEndListener([&box](ChannelHandle h) { box.post(h); }));
    ASSERT_TRUE(engine.init(1, kRate));
    const ChannelHandle tone = engine.createStream(fixture("tone-44k-stereo.wav"));
    ASSERT_TRUE(engine.notifyAtEnd(tone));
    std::jthread hammer([&engine, tone](const std::stop_token& stop) {
      std::array<float, kFftBins> bins{};
      while (!stop.stop_requested()) {
        (void)engine.position(tone);
        (void)engine.fftData(tone, bins);
        (void)engine.isActive(tone);
        (void)engine.setAttributes(tone, kKeepRate, 100, kKeepPan);
      }
    });
    ASSERT_TRUE(engine.play(tone, true));
    ASSERT_TRUE(box.waitFor(1, 30s));
  }  // the hammer stops, then the mixer thread is joined

  const auto loud = [](float peak) { return peak > 0.1f; };
  const auto first = std::find_if(peaks.begin(), peaks.end(), loud);
  const auto last = std::find_if(peaks.rbegin(), peaks.rend(), loud).base();
  ASSERT_NE(first, peaks.end());
  EXPECT_EQ(std::count(first, last, 0.0f), 0) << "silent periods in the middle of the tone";
  const std::size_t toneFrames = 88200;
  EXPECT_EQ(static_cast<std::size_t>(last - first), (toneFrames + kBlockFrames - 1) / kBlockFrames);
}

TEST_F(LiveEngine, FreeWhilePlayingAndShutDownWhilePlaying) {
  const ChannelHandle a = engine.createStream(fixture("tone-44k-stereo.wav"));
  const ChannelHandle b = engine.loadModule(kXm);
  ASSERT_TRUE(engine.notifyAtEnd(a));
  ASSERT_TRUE(engine.play(a, true));
  ASSERT_TRUE(engine.play(b, true));
  const std::uint64_t before = written.load();
  while (written.load() < before + 20 * 441) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(engine.freeStream(a));
  EXPECT_GT(engine.position(b), 0u);
  std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(box.handles().empty()) << "no notice for a freed channel";
  // The engine goes out of scope with b playing: the thread stops first.
}

TEST_F(LiveEngine, SpectrumSkipsTheOutputLatency) {
  const ChannelHandle h = engine.createStream(fixture("sine-bin64.wav"));
  ASSERT_TRUE(engine.play(h, true));
  const std::uint64_t before = written.load();
  while (written.load() < before + kRate / 4) std::this_thread::sleep_for(1ms);
  std::array<float, kFftBins> bins{};
  ASSERT_EQ(engine.fftData(h, bins), static_cast<std::int32_t>(kFftBins));
  EXPECT_NEAR(bins[64], 1.0f, 0.01f);
}

}  // namespace
}  // namespace larkspin::engine::testing
