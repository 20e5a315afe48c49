// SIGINT, SIGTERM and SIGHUP as events of the GUI thread's loop rather than
// the end of the process: the loop then ends the player through its normal
// shut-down (window destroyed, sound stopped, keyboard lights given back).
//
// Construct it on the GUI thread before any other thread starts: the three
// signals are blocked in the constructing thread, and threads made later
// inherit the block, so the signals wait in the descriptor for the loop.
// Programs started meanwhile get the signals back unblocked (see
// ChildProcess.h). The destructor drops what is pending and restores the
// thread's former mask.
#pragma once

#include "platform/linux/UniqueFd.h"

#include <signal.h>

namespace larkspin {

class TerminationSignals {
 public:
  TerminationSignals();
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // Readable while a termination signal waits; -1 when none could be made
  // (the signals then keep their default action).
  [[nodiscard]] int descriptor() const { return fd_.get(); }

  // Takes every waiting signal; true when at least one was there.
  [[nodiscard]] bool takePending();

 private:
  sigset_t previousMask_{};
  bool blocked_ = false;
  UniqueFd fd_;
};

// The signals this class takes over.
[[nodiscard]] sigset_t terminationSignalSet();

}  // namespace larkspin
