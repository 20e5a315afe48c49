// MixerThread: the live engine's real-time thread. It renders a period with
// the Mixer, writes it to the sink and hands the due end notices out — and
// nothing else: no allocation, and no lock but the channel slots, which the
// control side holds only briefly (see ChannelTable.h).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "engine/Mixer.h"
#include "engine/OutputSink.h"

namespace larkspin::engine {

class MixerThread {
 public:
  // Called on the mixer thread after each period with the due notices.
  using EndHandler = std::function<void(std::span<const ChannelHandle>)>;

  // Starts the thread at once; rate is the sink's. mixer must outlive this.
  MixerThread(Mixer& mixer, std::unique_ptr<OutputSink> sink, std::uint32_t rate, EndHandler onEnds);
  MixerThread(const MixerThread&) = delete;
  MixerThread& operator=(const MixerThread&) = delete;
  // Stops and joins the thread.
  ~MixerThread();

  // Frames rendered but not heard yet, as of the last period; any thread.
  [[nodiscard]] std::uint32_t delayFrames() const noexcept { return delay_.load(std::memory_order_relaxed); }
  // Whether the sink reaches a device now; any thread.
  [[nodiscard]] bool deviceAvailable() const noexcept { return sink_->deviceAvailable(); }

 private:
  void run(const std::stop_token& stop) noexcept;

  Mixer& mixer_;
  std::unique_ptr<OutputSink> sink_;
  EndHandler onEnds_;
  std::chrono::microseconds periodTime_{0};
  std::vector<float> period_;
  EndNotices ends_;
  std::atomic<std::uint32_t> delay_ = 0;
  std::jthread thread_;  // last: starts after, and stops before, the rest
};

}  // namespace larkspin::engine
