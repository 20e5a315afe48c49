// Starting helper programs (the browser opener, the message box) without a
// shell: the arguments reach the program exactly as given, so a web address
// or a message text can never be read as a command.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace larkspin {

// Spawn attributes every program we start gets: the signals the player
// blocks for itself (TerminationSignals, SIGPIPE ignored while writing to a
// child) reach the child unblocked and with their default actions.
class ChildSignalDefaults {
 public:
  ChildSignalDefaults();
  ~ChildSignalDefaults();
  ChildSignalDefaults(const ChildSignalDefaults&) = delete;
  ChildSignalDefaults& operator=(const ChildSignalDefaults&) = delete;
  [[nodiscard]] const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_{};
};

// Starts `arguments[0]`, looked up in PATH, with the given arguments and the
// process's environment. The pid, or nullopt when it could not be started.
[[nodiscard]] std::optional<pid_t> spawnProgram(const std::vector<std::string>& arguments);

// Waits for a child started by spawnProgram; its exit status, or nullopt when
// it did not exit normally (or was not a child of ours).
std::optional<int> waitForChild(pid_t pid);

// Children started but not waited for (the browser opener), collected
// without blocking so none lingers as a zombie. GUI thread only.
class ChildReaper {
 public:
  ChildReaper() = default;
  ChildReaper(const ChildReaper&) = delete;
  ChildReaper& operator=(const ChildReaper&) = delete;
  ~ChildReaper() { reap(); }

  void adopt(pid_t pid) { children_.push_back(pid); }
  // Collects every adopted child that has ended; never blocks.
  void reap();
  [[nodiscard]] size_t pending() const { return children_.size(); }

 private:
  std::vector<pid_t> children_;
};

}  // namespace larkspin
