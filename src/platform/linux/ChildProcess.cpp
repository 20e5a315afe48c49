/*
 * Starts helper programs with posix_spawnp and collects them with waitpid. A pid from spawnProgram
 * goes either to waitForChild, which blocks, or to a ChildReaper, which polls; once one of them
 * has collected it, the pid is no longer ours to wait for.
 */
#include "platform/linux/ChildProcess.h"

#include "platform/linux/TerminationSignals.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>

extern char** environ;

namespace larkspin {

ChildSignalDefaults::ChildSignalDefaults() {
  posix_spawnattr_init(&attributes_);
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults = terminationSignalSet();
  // An ignored signal stays ignored across exec, so SIGPIPE needs an explicit reset.
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes_, &none);
  posix_spawnattr_setsigdefault(&attributes_, &defaults);
  // Without these flags the spawn would disregard both sets.
  posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

ChildSignalDefaults::~ChildSignalDefaults() { posix_spawnattr_destroy(&attributes_); }

std::optional<pid_t> spawnProgram(const std::vector<std::string>& arguments) {
  if (arguments.empty() || arguments.front().empty()) return std::nullopt;
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  // The pointers borrow from `arguments`, which outlives the spawn call.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const ChildSignalDefaults signalDefaults;
  if (::posix_spawnp(&pid, argv.front(), nullptr, signalDefaults.get(), argv.data(), environ) != 0) return std::nullopt;
  return pid;
}

std::optional<int> waitForChild(pid_t pid) {
  int status = 0;
  pid_t result = 0;
  do {
    result = ::waitpid(pid, &status, 0);
  } while (result < 0 && errno == EINTR);
  if (result != pid || !WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

void ChildReaper::reap() {
  std::erase_if(children_, [](pid_t pid) {
    int status = 0;
    const pid_t result = ::waitpid(pid, &status, WNOHANG);
    // ECHILD means there is nothing left to collect, so the pid is dropped; 0 means still running,
    // so it stays.
    return result == pid || (result < 0 && errno == ECHILD);
  });
}

}  // namespace larkspin
