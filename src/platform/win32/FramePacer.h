// When the Windows event loop runs the next frame. The frames follow the
// monotonic 10 ms grid of TickSchedule (missed ticks are dropped, never run
// in a burst); what the loop waits with is given, so that the system's wait
// (a high-resolution timer and the message queue, see FrameWaits.h) and a
// test's fake clock drive the same decisions.
//
// A thread timer keeps the frames going while a modal loop of the system
// runs (a message box, a menu): it asks takeDueTick() in turn, so that
// neither source ever runs a tick the other has run.
#pragma once

#include "platform/TickSchedule.h"

namespace larkspin::win32 {

// The clock and the wait of the event loop.
class FrameWaits {
 public:
  using Clock = TickSchedule::Clock;

  FrameWaits() = default;
  FrameWaits(const FrameWaits&) = delete;
  FrameWaits& operator=(const FrameWaits&) = delete;
  virtual ~FrameWaits() = default;

  [[nodiscard]] virtual Clock::time_point now() = 0;
  // Returns once `deadline` has come, or earlier when the thread has a
  // message to handle.
  virtual void waitUntil(Clock::time_point deadline) = 0;
  // Returns when the thread has a message to handle, however long that takes.
  virtual void waitForMessage() = 0;
};

class FramePacer {
 public:
  using Clock = FrameWaits::Clock;

  // The grid starts one period after now.
  FramePacer(FrameWaits& waits, Clock::duration period);

  // One pass of the loop: waits until the next tick is due or a message
  // comes. True when a tick is due now; it then counts as run, and the
  // caller runs it (after the messages that came with it).
  [[nodiscard]] bool waitForTickOrMessage();

  // For the thread timer: true when a tick is due now, which then counts
  // as run.
  [[nodiscard]] bool takeDueTick();

  // After the ticks rested: the grid starts again one period after now.
  void restart();

 private:
  FrameWaits& waits_;
  Clock::duration period_;
  TickSchedule schedule_;
};

}  // namespace larkspin::win32
