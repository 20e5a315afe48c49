/*
 * Both ways of asking for a frame end in takeDueTick(), which advances the shared schedule_ before
 * it answers true.
 */
#include "platform/win32/FramePacer.h"

namespace larkspin::win32 {

FramePacer::FramePacer(FrameWaits& waits, Clock::duration period)
    : waits_(waits), period_(period), schedule_(waits.now(), period) {}

void FramePacer::restart() { schedule_ = TickSchedule(waits_.now(), period_); }

bool FramePacer::waitForTickOrMessage() {
  if (!schedule_.due(waits_.now())) waits_.waitUntil(schedule_.deadline());
  // A message may have ended the wait early, so the clock is read afresh and the answer can be
  // false.
  return takeDueTick();
}

bool FramePacer::takeDueTick() {
  const Clock::time_point now = waits_.now();
  if (!schedule_.due(now)) return false;
  (void)schedule_.advance(now);
  return true;
}

}  // namespace larkspin::win32
