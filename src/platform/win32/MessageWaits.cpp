/*
 * Waits on Windows until a deadline passes or a message reaches the thread's queue. The
 * constructor picks the finest timer the system offers, and waitUntil arms that timer anew for
 * each deadline. A wait can end early because of a message, so the caller must read the clock
 * again to learn which of the two happened.
 */
#include "platform/win32/MessageWaits.h"

#include <windows.h>
#include <mmsystem.h>

#include <chrono>

namespace larkspin::win32 {

namespace {

// Windows 10 1803 and later; older systems refuse the flag.
constexpr DWORD kHighResolutionTimer = 0x00000002;  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
constexpr UINT kFinePeriodMs = 1;

}  // namespace

MessageWaits::MessageWaits() {
  timer_.reset(CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS));
  highResolution_ = static_cast<bool>(timer_);
  if (!timer_) {
    timer_.reset(CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS));
    // A plain waitable timer follows the system tick, so the tick is made finer. The result is
    // kept because each successful timeBeginPeriod needs one matching timeEndPeriod.
    periodRaised_ = timeBeginPeriod(kFinePeriodMs) == TIMERR_NOERROR;
  }
}

MessageWaits::~MessageWaits() {
  if (periodRaised_) timeEndPeriod(kFinePeriodMs);
}

const char* MessageWaits::method() const {
  if (highResolution_) return "high-resolution timer";
  return timer_ ? "timer at 1 ms resolution" : "message wait alone";
}

void MessageWaits::waitUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now());
  if (left.count() <= 0) return;
  if (timer_) {
    // Negative: relative, in 100-nanosecond units.
    LARGE_INTEGER due{};
    // Rounded up so the timer does not fire before the deadline: 250 ns left gives (250 + 99) /
    // 100 = 3 units, not 2.
    due.QuadPart = -static_cast<LONGLONG>((left.count() + 99) / 100);
    if (SetWaitableTimer(timer_.get(), &due, 0, nullptr, nullptr, FALSE) != FALSE) {
      HANDLE timer = timer_.get();
      (void)MsgWaitForMultipleObjectsEx(1, &timer, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
      return;
    }
  }
  // Without a timer: whole milliseconds, rounded up so the deadline has come.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  (void)MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(ms), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

void MessageWaits::waitForMessage() {
  (void)MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

}  // namespace larkspin::win32
