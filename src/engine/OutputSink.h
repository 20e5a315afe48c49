// OutputSink: where the mixer thread sends its frames (the sound device,
// or a fake in tests). Used by the mixer thread only, after it is opened.
#pragma once

#include <cstdint>
#include <span>

namespace larkspin::engine {

class OutputSink {
 public:
  OutputSink() = default;
  OutputSink(const OutputSink&) = delete;
  OutputSink& operator=(const OutputSink&) = delete;
  virtual ~OutputSink() = default;

  // Frames the mixer renders per write.
  [[nodiscard]] virtual std::uint32_t periodFrames() const noexcept = 0;
  // Queues interleaved stereo float frames, blocking while the device's
  // buffer is full; false when the device failed for good.
  [[nodiscard]] virtual bool write(std::span<const float> frames) noexcept = 0;
  // Frames written but not heard yet (the output latency now).
  [[nodiscard]] virtual std::uint32_t delayFrames() noexcept = 0;
  // Whether the frames reach a device now. A sink that follows the system's
  // default device may be without one for a while (none plugged in); its
  // write() then waits until one comes. Any thread.
  [[nodiscard]] virtual bool deviceAvailable() const noexcept { return true; }
  // Makes a write() that waits return false at once, and every later one:
  // the mixer thread's end. Any thread.
  virtual void interrupt() noexcept {}
};

}  // namespace larkspin::engine
