// The 10 ms frame clock of the event loop: deadlines on a fixed grid of a
// monotonic clock, so the rate does not drift with the time a frame takes.
// When the loop falls behind (a long frame, a suspended process) the missed
// ticks are dropped rather than run in a burst: the next deadline is the
// first grid point after the moment the late tick ran.
#pragma once

#include <chrono>

namespace larkspin {

class TickSchedule {
 public:
  using Clock = std::chrono::steady_clock;

  TickSchedule(Clock::time_point start, Clock::duration period);

  // The moment the next tick is due.
  [[nodiscard]] Clock::time_point deadline() const { return deadline_; }
  [[nodiscard]] bool due(Clock::time_point now) const { return now >= deadline_; }

  // Time left until the deadline, 0 once it has passed.
  [[nodiscard]] Clock::duration remaining(Clock::time_point now) const;

  // Marks the tick at the current deadline as run at `now` and moves the
  // deadline to the next grid point after `now`. Returns how many grid
  // points were skipped (0 when on time).
  int advance(Clock::time_point now);

 private:
  Clock::time_point deadline_;
  Clock::duration period_;
};

}  // namespace larkspin
