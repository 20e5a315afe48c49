#include "platform/linux/WakeQueue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace larkspin {

WakeQueue::WakeQueue() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void WakeQueue::post(std::function<void()> fn) {
  if (!fn) return;
  {
    const std::lock_guard lock(mutex_);
    queue_.push_back(std::move(fn));
  }
  posted_.store(true, std::memory_order_release);
  if (fd_.valid()) {
    const uint64_t one = 1;
    // A full counter (never reached in practice) still leaves it readable.
    (void)!::write(fd_.get(), &one, sizeof one);
  }
}

size_t WakeQueue::runPending() {
  // A post still on its way sets the flag after queueing and then wakes the
  // loop, so a false here only delays it to the next pass.
  if (!posted_.exchange(false, std::memory_order_acq_rel)) return 0;
  if (fd_.valid()) {
    uint64_t count = 0;
    (void)!::read(fd_.get(), &count, sizeof count);
  }
  std::vector<std::function<void()>> batch;
  {
    const std::lock_guard lock(mutex_);
    batch.swap(queue_);
  }
  for (auto& fn : batch) fn();
  return batch.size();
}

}  // namespace larkspin
