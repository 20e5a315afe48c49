// The one door into the GUI thread: other threads hand it functions, which
// the event loop runs in the order they came. An eventfd wakes the loop
// from its wait on the X connection.
#pragma once

#include "platform/linux/UniqueFd.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace larkspin {

class WakeQueue {
 public:
  WakeQueue();
  ~WakeQueue() = default;
  WakeQueue(const WakeQueue&) = delete;
  WakeQueue& operator=(const WakeQueue&) = delete;

  // Any thread. Queues fn and wakes the loop.
  void post(std::function<void()> fn);

  // The descriptor that becomes readable when something was posted; -1 if
  // the eventfd could not be made (posting then still queues, and the loop
  // finds the work at its next tick).
  [[nodiscard]] int descriptor() const { return fd_.get(); }

  // GUI thread. Clears the wake-up and runs everything queued so far,
  // including what those functions post themselves only on the next call.
  // Returns how many functions ran.
  size_t runPending();

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> queue_;
  // Set after a post, so that a pass with nothing posted costs no system
  // call (the loop runs this a hundred times a second).
  std::atomic<bool> posted_ = false;
  UniqueFd fd_;
};

}  // namespace larkspin
