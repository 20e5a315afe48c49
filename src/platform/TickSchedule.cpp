#include "platform/TickSchedule.h"

namespace larkspin {

TickSchedule::TickSchedule(Clock::time_point start, Clock::duration period)
    : deadline_(start + period), period_(period.count() > 0 ? period : Clock::duration(1)) {}

TickSchedule::Clock::duration TickSchedule::remaining(Clock::time_point now) const {
  return now >= deadline_ ? Clock::duration::zero() : deadline_ - now;
}

int TickSchedule::advance(Clock::time_point now) {
  const Clock::time_point next = deadline_ + period_;
  if (now < next) {
    deadline_ = next;
    return 0;
  }
  // Behind by one period or more: jump to the first grid point after now.
  const auto behind = (now - deadline_) / period_;
  deadline_ += (behind + 1) * period_;
  return static_cast<int>(behind);
}

}  // namespace larkspin
