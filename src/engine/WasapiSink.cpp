#include "engine/WasapiSink.h"

#include "engine/WasapiDevices.h"
#include "platform/win32/Win32Handles.h"

#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace larkspin::engine {
namespace {

constexpr std::uint32_t kPeriodsPerSecond = 100;  // the mixer's 10 ms
constexpr std::uint32_t kQueuedPeriods = 4;
// A device that asks for nothing for this long has stalled: it is opened
// anew. Without a device, one is looked for this often even when the
// system sends no notice.
constexpr DWORD kStallTimeoutMs = 2000;
constexpr DWORD kRetryMs = 1000;
constexpr std::uint32_t kChannels = 2;

[[nodiscard]] win32::KernelHandle makeEvent(BOOL manualReset) {
  return win32::KernelHandle(CreateEventW(nullptr, manualReset, FALSE, nullptr));
}

class WasapiSink final : public OutputSink {
 public:
  WasapiSink(std::uint32_t rate, RenderDevicesFactory devices)
      : rate_(rate),
        periodFrames_(std::max<std::uint32_t>(1, rate / kPeriodsPerSecond)),
        makeDevices_(std::move(devices)),
        queue_(static_cast<std::size_t>(periodFrames_) * kQueuedPeriods * kChannels),
        stopEvent_(makeEvent(TRUE)),
        defaultChanged_(makeEvent(FALSE)),
        devicesChanged_(makeEvent(FALSE)),
        bufferEvent_(makeEvent(FALSE)) {}

  // Stops the device thread before the events it waits on go.
  ~WasapiSink() override {
    interrupt();
    if (stopEvent_) SetEvent(stopEvent_.get());
    if (thread_.joinable()) thread_.join();
  }

  // Starts the device thread and waits until it has its devices (and the
  // default endpoint, if there is one) or found none.
  [[nodiscard]] bool start() {
    if (!stopEvent_ || !defaultChanged_ || !devicesChanged_ || !bufferEvent_) return false;
    std::promise<bool> started;
    std::future<bool> result = started.get_future();
    thread_ = std::thread([this, promise = std::move(started)]() mutable { run(promise); });
    return result.get();
  }

  std::uint32_t periodFrames() const noexcept override { return periodFrames_; }

  bool write(std::span<const float> frames) noexcept override {
    std::unique_lock lock(mutex_);
    while (!frames.empty()) {
      spaceFreed_.wait(lock, [this] { return interrupted_ || queued_ < queue_.size(); });
      if (interrupted_) return false;
      const std::size_t count = std::min(frames.size(), queue_.size() - queued_);
      std::copy_n(frames.begin(), count, queue_.begin() + static_cast<std::ptrdiff_t>(queued_));
      queued_ += count;
      frames = frames.subspan(count);
    }
    return true;
  }

  std::uint32_t delayFrames() noexcept override {
    std::size_t queuedFrames = 0;
    {
      const std::lock_guard lock(mutex_);
      queuedFrames = queued_ / kChannels;
    }
    return static_cast<std::uint32_t>(queuedFrames) + devicePadding_.load(std::memory_order_relaxed);
  }

  bool deviceAvailable() const noexcept override { return available_.load(std::memory_order_acquire); }

  void interrupt() noexcept override {
    {
      const std::lock_guard lock(mutex_);
      interrupted_ = true;
    }
    spaceFreed_.notify_all();
  }

 private:
  void run(std::promise<bool>& started) noexcept {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
      std::unique_ptr<RenderDevices> devices = makeDevices_ ? makeDevices_() : nullptr;
      if (devices) {
        devices->watch(defaultChanged_.get(), devicesChanged_.get());
        reopen(*devices);
      }
      started.set_value(devices != nullptr);
      if (devices) feed(*devices);
      endpoint_.reset();
    }
    if (SUCCEEDED(com)) CoUninitialize();
  }

  // The device thread's loop: on each buffer event, moves what is queued
  // into the endpoint buffer's free part; on a change of devices, moves to
  // the default one.
  void feed(RenderDevices& devices) noexcept {
    const std::array<HANDLE, 4> events{stopEvent_.get(), defaultChanged_.get(), devicesChanged_.get(),
                                       bufferEvent_.get()};
    for (;;) {
      const DWORD woke = WaitForMultipleObjects(static_cast<DWORD>(events.size()), events.data(), FALSE,
                                                endpoint_ ? kStallTimeoutMs : kRetryMs);
      switch (woke) {
        case WAIT_OBJECT_0: return;
        case WAIT_OBJECT_0 + 1: reopen(devices); break;  // another default device
        case WAIT_OBJECT_0 + 2:
          if (!endpoint_) reopen(devices);  // perhaps the first device came
          break;
        case WAIT_OBJECT_0 + 3:
          if (endpoint_ && !refill()) reopen(devices);  // invalidated: the new default
          break;
        case WAIT_TIMEOUT: reopen(devices); break;  // none yet, or it stalled
        default:
          lose();
          return;
      }
    }
  }

  void reopen(RenderDevices& devices) noexcept {
    endpoint_.reset();
    devicePadding_.store(0, std::memory_order_relaxed);
    endpoint_ = devices.openDefault(rate_, bufferEvent_.get());
    available_.store(endpoint_ != nullptr, std::memory_order_release);
    // A new endpoint starts empty: fill it at once rather than wait for its
    // first event.
    if (endpoint_ && !refill()) lose();
  }

  void lose() noexcept {
    endpoint_.reset();
    devicePadding_.store(0, std::memory_order_relaxed);
    available_.store(false, std::memory_order_release);
  }

  [[nodiscard]] bool refill() noexcept {
    std::uint32_t padding = 0;
    if (endpoint_->padding(padding) != EndpointStatus::Ok) return false;
    const std::uint32_t bufferFrames = endpoint_->bufferFrames();
    const std::uint32_t space = bufferFrames - std::min(padding, bufferFrames);
    std::uint32_t moved = 0;
    {
      const std::lock_guard lock(mutex_);
      moved = std::min<std::uint32_t>(space, static_cast<std::uint32_t>(queued_ / kChannels));
      if (moved > 0) {
        const std::size_t samples = static_cast<std::size_t>(moved) * kChannels;
        // Taken from the queue only once the endpoint has them.
        if (endpoint_->write(std::span(queue_).first(samples)) != EndpointStatus::Ok) return false;
        std::copy(queue_.begin() + static_cast<std::ptrdiff_t>(samples),
                  queue_.begin() + static_cast<std::ptrdiff_t>(queued_), queue_.begin());
        queued_ -= samples;
      }
    }
    devicePadding_.store(padding + moved, std::memory_order_relaxed);
    if (moved > 0) spaceFreed_.notify_one();
    return true;
  }

  std::uint32_t rate_;
  std::uint32_t periodFrames_;
  RenderDevicesFactory makeDevices_;
  std::mutex mutex_;
  std::condition_variable spaceFreed_;
  std::vector<float> queue_;  // interleaved samples, the oldest first
  std::size_t queued_ = 0;    // samples in queue_
  bool interrupted_ = false;
  std::atomic<std::uint32_t> devicePadding_{0};
  std::atomic<bool> available_{false};
  std::unique_ptr<RenderEndpoint> endpoint_;  // device thread only
  win32::KernelHandle stopEvent_;
  win32::KernelHandle defaultChanged_;
  win32::KernelHandle devicesChanged_;
  win32::KernelHandle bufferEvent_;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<OutputSink> openFollowingSink(std::uint32_t rate, RenderDevicesFactory devices) {
  auto sink = std::make_unique<WasapiSink>(rate, std::move(devices));
  if (!sink->start()) return nullptr;
  return sink;
}

std::unique_ptr<OutputSink> openWasapiSink(std::uint32_t rate) { return openFollowingSink(rate, openWasapiDevices); }

}  // namespace larkspin::engine
