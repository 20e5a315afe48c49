// The functions posted to the GUI thread, for platforms whose event loop
// runs them itself: any thread posts, the GUI thread runs them in posting
// order. Functions posted while it runs run in the same pass.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace larkspin {

class PostQueue {
 public:
  // Any thread. An empty function is dropped.
  void post(std::function<void()> fn) {
    if (!fn) return;
    const std::lock_guard lock(mutex_);
    queue_.push_back(std::move(fn));
  }

  // GUI thread. Runs every queued function, outside the lock (a function
  // may post); returns how many ran.
  size_t runAll() {
    size_t ran = 0;
    for (;;) {
      std::function<void()> fn;
      {
        const std::lock_guard lock(mutex_);
        if (queue_.empty()) return ran;
        fn = std::move(queue_.front());
        queue_.pop_front();
      }
      fn();
      ++ran;
    }
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace larkspin
