#include "engine/MixerThread.h"

#include <chrono>

namespace larkspin::engine {

MixerThread::MixerThread(Mixer& mixer, std::unique_ptr<OutputSink> sink, std::uint32_t rate, EndHandler onEnds)
    : mixer_(mixer),
      sink_(std::move(sink)),
      onEnds_(std::move(onEnds)),
      periodTime_(std::uint64_t{sink_->periodFrames()} * 1'000'000 / rate),
      period_(static_cast<std::size_t>(sink_->periodFrames()) * 2),
      thread_([this](const std::stop_token& stop) { run(stop); }) {}

MixerThread::~MixerThread() {
  thread_.request_stop();
  // A sink waiting for a device would hold the thread in write().
  sink_->interrupt();
  if (thread_.joinable()) thread_.join();
}

void MixerThread::run(const std::stop_token& stop) noexcept {
  while (!stop.stop_requested()) {
    ends_.clear();
    (void)mixer_.render(period_, ends_);
    if (!sink_->write(period_)) {
      // A dead device: keep time so tracks still end and move on, silently.
      std::this_thread::sleep_for(periodTime_);
    }
    delay_.store(sink_->delayFrames(), std::memory_order_relaxed);
    if (!ends_.handles().empty() && onEnds_) onEnds_(ends_.handles());
  }
}

}  // namespace larkspin::engine
