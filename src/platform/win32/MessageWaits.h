// The event loop's wait on Windows: until a deadline on a waitable timer of
// high resolution, or until the thread's queue has a message
// (MsgWaitForMultipleObjectsEx). A plain SetTimer fires on the system's
// 15.6 ms tick, which would run the 10 ms frames a third slow; where the
// system has no high-resolution timer, the timer resolution is raised to
// 1 ms (timeBeginPeriod) for as long as this object lives.
#pragma once

#include "platform/win32/FramePacer.h"
#include "platform/win32/Win32Handles.h"

namespace larkspin::win32 {

class MessageWaits final : public FrameWaits {
 public:
  MessageWaits();
  ~MessageWaits() override;

  [[nodiscard]] Clock::time_point now() override { return Clock::now(); }
  void waitUntil(Clock::time_point deadline) override;
  void waitForMessage() override;

  // How the deadlines are kept: "high-resolution timer", "timer at 1 ms
  // resolution", or "message wait alone" when no timer could be made.
  [[nodiscard]] const char* method() const;

 private:
  KernelHandle timer_;
  bool highResolution_ = false;
  bool periodRaised_ = false;
};

}  // namespace larkspin::win32
