// The frame clock's arithmetic, on made-up time points (no waiting).
#include "platform/TickSchedule.h"

#include <gtest/gtest.h>

namespace larkspin {
namespace {

using namespace std::chrono_literals;
using Clock = TickSchedule::Clock;

// Checks a clock whose deadlines lie on a fixed grid, start plus whole periods. The loop asks due
// or remaining, then calls advance, which moves the deadline to the next grid point after now and
// returns how many ticks were skipped. Times are passed in, so the results do not depend on the
// machine's speed.
const Clock::time_point t0{std::chrono::seconds(1000)};

TEST(TickSchedule, FirstTickIsOnePeriodAfterStart) {
  const TickSchedule schedule(t0, 10ms);
  EXPECT_EQ(schedule.deadline(), t0 + 10ms);
  EXPECT_FALSE(schedule.due(t0 + 9ms));
  EXPECT_TRUE(schedule.due(t0 + 10ms));
  EXPECT_EQ(schedule.remaining(t0 + 4ms), 6ms);
  // Past the deadline the wait is zero, not negative.
  EXPECT_EQ(schedule.remaining(t0 + 30ms), Clock::duration::zero());
}

TEST(TickSchedule, LateTicksDoNotShiftTheGrid) {
  TickSchedule schedule(t0, 10ms);
  EXPECT_EQ(schedule.advance(t0 + 13ms), 0);  // 3 ms late
  EXPECT_EQ(schedule.deadline(), t0 + 20ms);
  EXPECT_EQ(schedule.advance(t0 + 29ms), 0);  // 9 ms late
  EXPECT_EQ(schedule.deadline(), t0 + 30ms);
}

TEST(TickSchedule, MissedTicksAreSkippedNotBurst) {
  TickSchedule schedule(t0, 10ms);
  EXPECT_EQ(schedule.advance(t0 + 45ms), 3);  // ticks 20, 30 and 40 are dropped
  EXPECT_EQ(schedule.deadline(), t0 + 50ms);
  EXPECT_FALSE(schedule.due(t0 + 46ms));
  EXPECT_EQ(schedule.advance(t0 + 50ms), 0);
  EXPECT_EQ(schedule.deadline(), t0 + 60ms);
}

TEST(TickSchedule, ALoopThatWakesLateStillTicksAHundredTimesASecond) {
  TickSchedule schedule(t0, 10ms);
  int ticks = 0;
  Clock::time_point now = t0;
  // Each wake-up comes 0..7 ms after the deadline; the frame takes 1 ms.
  for (int i = 0; now < t0 + 1s; ++i) {
    // At most 7 ms late plus a 1 ms frame stays within the 10 ms period, so no tick may be
    // skipped.
    now = schedule.deadline() + std::chrono::milliseconds(i % 8);
    if (now >= t0 + 1s) break;
    ASSERT_TRUE(schedule.due(now));
    ASSERT_EQ(schedule.advance(now), 0);
    ++ticks;
    now += 1ms;
  }
  EXPECT_EQ(ticks, 99);  // deadlines 10 ms .. 990 ms
}

TEST(TickSchedule, ANonPositivePeriodCannotStallTheLoop) {
  TickSchedule schedule(t0, Clock::duration::zero());
  schedule.advance(t0 + 5ms);
  // A deadline that stayed at or before now would be due for ever.
  EXPECT_GT(schedule.deadline(), t0 + 5ms);
}

}  // namespace
}  // namespace larkspin
