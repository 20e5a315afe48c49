// The Windows sound sink following the system's default device, over fake
// endpoints: one that is invalidated while it plays (unplugged), a new
// default chosen in the sound settings, and no device at all until one is
// plugged in. What the mixer hands the sink must reach the devices in
// order, with nothing lost or repeated: the music goes on where it was.
#include "engine/WasapiSink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

namespace larkspin::engine {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kRate = 44100;
constexpr std::uint32_t kBufferFrames = 4410;  // 100 ms, as WASAPI gives
constexpr std::uint32_t kFramesPerPlay = 88;   // what the fake device plays every 2 ms

// One fake endpoint device: what it was given, and its state.
struct FakeEndpointState {
  std::vector<float> received;  // left channel of every frame written to it
  std::uint32_t padding = 0;
  bool invalidated = false;
  HANDLE bufferEvent = nullptr;
  int opens = 0;
};

// The system's devices as the tests set them. -1: no default device.
struct FakeSystem {
  std::mutex mutex;
  std::vector<FakeEndpointState> endpoints;
  int defaultIndex = -1;
  HANDLE defaultChanged = nullptr;
  HANDLE devicesChanged = nullptr;

  explicit FakeSystem(size_t count) : endpoints(count) {}
};

class FakeEndpoint final : public RenderEndpoint {
 public:
  FakeEndpoint(FakeSystem& system, size_t index) : system_(system), index_(index) {}

  std::uint32_t bufferFrames() const override { return kBufferFrames; }
  EndpointStatus padding(std::uint32_t& frames) override {
    const std::lock_guard lock(system_.mutex);
    const FakeEndpointState& state = system_.endpoints[index_];
    frames = state.padding;
    return state.invalidated ? EndpointStatus::Invalidated : EndpointStatus::Ok;
  }
  EndpointStatus write(std::span<const float> samples) override {
    const std::lock_guard lock(system_.mutex);
    FakeEndpointState& state = system_.endpoints[index_];
    if (state.invalidated) return EndpointStatus::Invalidated;
    EXPECT_LE(state.padding + samples.size() / 2, kBufferFrames) << "more than the buffer's free part";
    for (size_t i = 0; i < samples.size(); i += 2) state.received.push_back(samples[i]);
    state.padding += static_cast<std::uint32_t>(samples.size() / 2);
    return EndpointStatus::Ok;
  }

 private:
  FakeSystem& system_;
  size_t index_;
};

class FakeDevices final : public RenderDevices {
 public:
  explicit FakeDevices(FakeSystem& system) : system_(system) {}

  std::unique_ptr<RenderEndpoint> openDefault(std::uint32_t rate, HANDLE bufferEvent) override {
    EXPECT_EQ(rate, kRate);
    const std::lock_guard lock(system_.mutex);
    if (system_.defaultIndex < 0) return nullptr;
    FakeEndpointState& state = system_.endpoints[static_cast<size_t>(system_.defaultIndex)];
    if (state.invalidated) return nullptr;
    state.bufferEvent = bufferEvent;
    ++state.opens;
    return std::make_unique<FakeEndpoint>(system_, static_cast<size_t>(system_.defaultIndex));
  }
  void watch(HANDLE defaultChanged, HANDLE devicesChanged) override {
    const std::lock_guard lock(system_.mutex);
    system_.defaultChanged = defaultChanged;
    system_.devicesChanged = devicesChanged;
  }

 private:
  FakeSystem& system_;
};

class FollowingSink : public ::testing::Test {
 protected:
  FollowingSink() : system_(2) {}

  ~FollowingSink() override {
    if (sink_) sink_->interrupt();
    if (writer_.joinable()) writer_.join();
    // The devices' clock sets events the sink owns: it stops first.
    playing_ = false;
    if (clock_.joinable()) clock_.join();
    sink_.reset();
  }

  void open() {
    sink_ = openFollowingSink(kRate, [this] { return std::make_unique<FakeDevices>(system_); });
    ASSERT_NE(sink_, nullptr);
    // The devices play what they hold and ask for more, as a sound card does.
    clock_ = std::thread([this] {
      while (playing_) {
        {
          const std::lock_guard lock(system_.mutex);
          for (FakeEndpointState& state : system_.endpoints) {
            if (state.bufferEvent == nullptr) continue;
            // An invalidated device still wakes its client, which then learns
            // of the loss from its next call.
            if (!state.invalidated) state.padding -= std::min(state.padding, kFramesPerPlay);
            SetEvent(state.bufferEvent);
          }
        }
        std::this_thread::sleep_for(2ms);
      }
    });
  }

  // Writes frames 0 .. count - 1 (each frame's samples hold its number) in
  // the mixer's periods, on a thread of its own as the mixer does.
  void writeRamp(size_t count) {
    writer_ = std::thread([this, count] {
      const size_t period = sink_->periodFrames();
      std::vector<float> block(period * 2);
      for (size_t first = 0; first < count; first += period) {
        for (size_t i = 0; i < period; ++i) block[2 * i] = block[2 * i + 1] = static_cast<float>(first + i);
        if (!sink_->write(block)) return;
        written_ = first + period;
      }
    });
  }

  // Waits until `done` holds, 10 s at most.
  bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 1000; ++i) {
      {
        const std::lock_guard lock(system_.mutex);
        if (done()) return true;
      }
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  [[nodiscard]] size_t receivedBy(size_t index) const { return system_.endpoints[index].received.size(); }

  // Every frame the devices received, in order, device by device.
  [[nodiscard]] std::vector<float> allReceived() {
    const std::lock_guard lock(system_.mutex);
    std::vector<float> all;
    for (const FakeEndpointState& state : system_.endpoints) {
      all.insert(all.end(), state.received.begin(), state.received.end());
    }
    return all;
  }

  [[nodiscard]] static std::vector<float> ramp(size_t count) {
    std::vector<float> frames(count);
    std::iota(frames.begin(), frames.end(), 0.0f);
    return frames;
  }

  FakeSystem system_;
  std::unique_ptr<OutputSink> sink_;
  std::atomic<bool> playing_{true};
  std::atomic<size_t> written_{0};
  std::thread clock_;
  std::thread writer_;
};

constexpr size_t kRampFrames = 441 * 200;  // two seconds

TEST_F(FollowingSink, AfterItsDeviceIsInvalidatedItPlaysOnTheNewDefaultFromWhereItWas) {
  system_.defaultIndex = 0;
  open();
  EXPECT_TRUE(sink_->deviceAvailable());
  writeRamp(kRampFrames);
  ASSERT_TRUE(waitFor([&] { return receivedBy(0) >= 20000; }));
  {
    const std::lock_guard lock(system_.mutex);
    system_.endpoints[0].invalidated = true;  // unplugged
    system_.defaultIndex = 1;
  }
  ASSERT_TRUE(waitFor([&] { return receivedBy(0) + receivedBy(1) == kRampFrames; }))
      << "received " << receivedBy(0) << " + " << receivedBy(1);
  EXPECT_EQ(allReceived(), ramp(kRampFrames)) << "every frame once, in order";
  EXPECT_GT(receivedBy(1), 0u);
  EXPECT_EQ(system_.endpoints[1].opens, 1);
  EXPECT_TRUE(sink_->deviceAvailable());
}

TEST_F(FollowingSink, MovesToTheDeviceThatBecomesTheDefault) {
  system_.defaultIndex = 0;
  open();
  writeRamp(kRampFrames);
  ASSERT_TRUE(waitFor([&] { return receivedBy(0) >= 20000; }));
  {
    const std::lock_guard lock(system_.mutex);
    system_.defaultIndex = 1;  // headphones chosen in the sound settings
    SetEvent(system_.defaultChanged);
  }
  ASSERT_TRUE(waitFor([&] { return receivedBy(0) + receivedBy(1) == kRampFrames; }));
  EXPECT_EQ(allReceived(), ramp(kRampFrames));
  EXPECT_GT(receivedBy(1), kRampFrames / 4) << "the rest plays on the new default";
}

TEST_F(FollowingSink, WithoutADeviceTheSoundWaitsUntilOneComes) {
  open();
  EXPECT_FALSE(sink_->deviceAvailable());
  writeRamp(kRampFrames);
  std::this_thread::sleep_for(300ms);
  EXPECT_LT(written_.load(), static_cast<size_t>(441 * 5)) << "the writes wait: the music does not run on unheard";
  {
    const std::lock_guard lock(system_.mutex);
    system_.defaultIndex = 0;  // plugged in
    SetEvent(system_.devicesChanged);
  }
  ASSERT_TRUE(waitFor([&] { return receivedBy(0) == kRampFrames; }));
  EXPECT_TRUE(sink_->deviceAvailable());
  EXPECT_EQ(allReceived(), ramp(kRampFrames)) << "from its first frame";
}

TEST_F(FollowingSink, ADeviceIsLookedForEvenWhenTheSystemSendsNoNotice) {
  open();
  writeRamp(441 * 10);
  {
    const std::lock_guard lock(system_.mutex);
    system_.defaultIndex = 0;  // no event set
  }
  ASSERT_TRUE(waitFor([&] { return receivedBy(0) == 441 * 10; }));
  EXPECT_TRUE(sink_->deviceAvailable());
}

TEST_F(FollowingSink, InterruptEndsAWriteThatWaitsForADevice) {
  open();
  std::atomic<bool> returned{false};
  std::atomic<bool> result{true};
  std::thread waiting([&] {
    const std::vector<float> second(kRate * 2, 0.5f);
    result = sink_->write(second);
    returned = true;
  });
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(returned.load());
  sink_->interrupt();
  waiting.join();
  EXPECT_FALSE(result.load());
}

}  // namespace
}  // namespace larkspin::engine
