/*
 * Makes SIGINT, SIGTERM and SIGHUP readable from a descriptor instead of letting them end the
 * process. takePending empties the descriptor and tells whether anything was there.
 */
#include "platform/linux/TerminationSignals.h"

#include <pthread.h>
#include <sys/signalfd.h>

#include <cerrno>

namespace larkspin {

sigset_t terminationSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

TerminationSignals::TerminationSignals() {
  const sigset_t set = terminationSignalSet();
  const int descriptor = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (descriptor < 0) return;
  fd_ = UniqueFd(descriptor);
  // Signals reach a signalfd only while blocked, so if blocking fails the descriptor is given up
  // and takePending returns false.
  blocked_ = ::pthread_sigmask(SIG_BLOCK, &set, &previousMask_) == 0;
  if (!blocked_) fd_.reset();
}

TerminationSignals::~TerminationSignals() {
  // Pending signals are drained before the old mask returns; otherwise they would be delivered the
  // moment it unblocks them.
  if (!blocked_) return;
  (void)takePending();
  ::pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

bool TerminationSignals::takePending() {
  if (!fd_.valid()) return false;
  bool any = false;
  signalfd_siginfo info{};
  for (;;) {
    const ssize_t got = ::read(fd_.get(), &info, sizeof info);
    if (got == static_cast<ssize_t>(sizeof info)) {
      any = true;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    return any;
  }
}

}  // namespace larkspin
