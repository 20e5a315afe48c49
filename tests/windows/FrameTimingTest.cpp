// The Windows event loop's frame clock on a fake clock: the wait the system
// gives (a high-resolution timer wakes within a millisecond of its
// deadline) must hold the player at 100 frames a second, so that every
// count of frames keeps its time, and the closing fade's sound (timed by
// the engine in milliseconds) and picture (8 levels a frame) end together.
#include "app/AppHarness.h"
#include "platform/win32/FramePacer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace larkspin::win32 {
namespace {

using namespace std::chrono_literals;
using Clock = FrameWaits::Clock;

// A system whose waits end at the first moment of its timer's grain at or
// after the deadline, plus a little of the scheduler's lateness.
class FakeWaits final : public FrameWaits {
 public:
  explicit FakeWaits(Clock::duration grain) : grain_(grain) {}

  Clock::time_point now() override { return now_; }
  void waitUntil(Clock::time_point deadline) override {
    const auto sinceStart = deadline - Clock::time_point{};
    const auto grains = (sinceStart + grain_ - 1ns) / grain_;
    now_ = std::max(now_, Clock::time_point{} + grains * grain_ + lateness());
  }
  // A message comes after a second.
  void waitForMessage() override { now_ += 1s; }
  // Time the frame itself takes.
  void spend(Clock::duration work) { now_ += work; }

 private:
  // 0..300 microseconds, repeatably.
  [[nodiscard]] Clock::duration lateness() {
    seed_ = seed_ * 1103515245u + 12345u;
    return std::chrono::microseconds((seed_ >> 16) % 300);
  }

  Clock::duration grain_;
  Clock::time_point now_ = Clock::time_point{} + 1h;
  uint32_t seed_ = 1;
};

// What a high-resolution timer gives (SetTimer gives 15.625 ms without one).
constexpr Clock::duration kFineGrain = 1ms;

[[nodiscard]] int ticksIn(FakeWaits& waits, Clock::duration span, Clock::duration frameWork) {
  FramePacer pacer(waits, kTickPeriod);
  const Clock::time_point end = waits.now() + span;
  int ticks = 0;
  while (waits.now() < end) {
    if (pacer.waitForTickOrMessage()) {
      ++ticks;
      waits.spend(frameWork);
    }
  }
  return ticks;
}

TEST(FramePacer, RunsOneHundredFramesASecondOnTheFineTimer) {
  FakeWaits waits(kFineGrain);
  const int frames = ticksIn(waits, 5s, 2ms);
  EXPECT_NEAR(frames, 500, 2) << "frames in 5 s";
}

TEST(FramePacer, AFrameRunOutsideTheLoopIsNotRunAgain) {
  FakeWaits waits(kFineGrain);
  FramePacer pacer(waits, kTickPeriod);
  EXPECT_FALSE(pacer.takeDueTick()) << "not due before the first deadline";
  waits.waitUntil(waits.now() + 10ms);
  EXPECT_TRUE(pacer.takeDueTick()) << "the thread timer's turn";
  EXPECT_FALSE(pacer.takeDueTick());
  // The loop's own wait then waits for the next grid point.
  const Clock::time_point before = waits.now();
  EXPECT_TRUE(pacer.waitForTickOrMessage());
  EXPECT_GE(waits.now() - before, 9ms);
}

TEST(FramePacer, AfterARestTheGridStartsAgainFromTheMessage) {
  FakeWaits waits(kFineGrain);
  FramePacer pacer(waits, kTickPeriod);
  EXPECT_TRUE(pacer.waitForTickOrMessage());
  waits.waitForMessage();
  pacer.restart();
  EXPECT_FALSE(pacer.takeDueTick()) << "the ticks missed while resting ran late";
  const Clock::time_point woken = waits.now();
  EXPECT_TRUE(pacer.waitForTickOrMessage());
  EXPECT_GE(waits.now() - woken, 10ms);
  EXPECT_LT(waits.now() - woken, 15ms) << "the first tick after the rest came a period late";
}

TEST(FramePacer, MissedFramesAreDroppedNotRunInABurst) {
  FakeWaits waits(kFineGrain);
  FramePacer pacer(waits, kTickPeriod);
  ASSERT_TRUE(pacer.waitForTickOrMessage());
  waits.spend(55ms);  // a frame that took five and a half periods
  EXPECT_TRUE(pacer.waitForTickOrMessage()) << "the late tick runs at once";
  const Clock::time_point late = waits.now();
  EXPECT_TRUE(pacer.waitForTickOrMessage());
  EXPECT_GE(waits.now() - late, 4ms) << "the next one waits for its grid point";
}

class ClosingFade : public testing::AppTest {
 protected:
  // Runs the player's frames on the pacer until the window is gone; the
  // fake time at which the picture's fade reached 0 and at which the sound
  // fade that the second close request started will have ended.
  struct Ends {
    Clock::time_point picture{};
    Clock::time_point sound{};
  };

  Ends closeOn(FakeWaits& waits) {
    addStreams({"a.ogg"});
    startApp();
    FramePacer pacer(waits, kTickPeriod);
    const auto frame = [&] {
      while (!pacer.waitForTickOrMessage()) {
      }
      platform.tick();
      waits.spend(3ms);
    };
    for (int i = 0; i < 1000 && !(app->scene == Scene::Cover && app->fadeLevel == 255); ++i) frame();
    platform.send(Message::Close);  // to the credits
    for (int i = 0; i < 1000 && !(app->scene == Scene::Postcover && app->fadeLevel == 255); ++i) frame();
    audio.slides.clear();
    platform.send(Message::Close);  // sound and picture fade out together
    EXPECT_EQ(audio.slides.size(), 1u);
    Ends ends;
    ends.sound = waits.now() + std::chrono::milliseconds(audio.slides.empty() ? 0 : audio.slides.front().ms);
    for (int i = 0; i < 1000 && platform.windowExists(); ++i) {
      frame();
      if (app->fadeLevel == 0 && ends.picture == Clock::time_point{}) ends.picture = waits.now();
    }
    EXPECT_FALSE(platform.windowExists());
    return ends;
  }
};

TEST_F(ClosingFade, SoundAndPictureEndWithinTwentyMillisecondsOfEachOther) {
  FakeWaits waits(kFineGrain);
  const Ends ends = closeOn(waits);
  const auto apart = std::chrono::duration_cast<std::chrono::milliseconds>(ends.picture - ends.sound);
  EXPECT_LE(std::abs(apart.count()), 20) << "the picture ends " << apart.count() << " ms after the sound";
}

}  // namespace
}  // namespace larkspin::win32
