#include "engine/WasapiSink.h"

#include <windows.h>
// The COM headers after windows.h.
#include <audioclient.h>
#include <mmdeviceapi.h>
#include <mmreg.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/win32/Win32Handles.h"

namespace larkspin::engine {
namespace {

// Endpoint buffer: 100 ms, in the 100-nanosecond units WASAPI counts in.
constexpr REFERENCE_TIME kBufferDuration = 100 * 10'000;
constexpr std::uint32_t kPeriodsPerSecond = 100;  // the mixer's 10 ms
constexpr std::uint32_t kQueuedPeriods = 4;
constexpr DWORD kEventTimeoutMs = 2000;
constexpr std::uint32_t kChannels = 2;

// Owns one reference to a COM object.
template <typename T>
class ComRef {
 public:
  ComRef() = default;
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ~ComRef() {
    if (object_ != nullptr) object_->Release();
  }
  [[nodiscard]] T* get() const { return object_; }
  [[nodiscard]] T* operator->() const { return object_; }
  // For calls that hand out a new reference.
  [[nodiscard]] void** out() { return reinterpret_cast<void**>(&object_); }
  [[nodiscard]] T** typedOut() { return &object_; }

 private:
  T* object_ = nullptr;
};

// The COM objects of one endpoint, made and released on the device thread.
struct Endpoint {
  ComRef<IMMDeviceEnumerator> enumerator;
  ComRef<IMMDevice> device;
  ComRef<IAudioClient> client;
  ComRef<IAudioRenderClient> render;
  UINT32 bufferFrames = 0;
};

class WasapiSink final : public OutputSink {
 public:
  explicit WasapiSink(std::uint32_t rate)
      : rate_(rate),
        periodFrames_(std::max<std::uint32_t>(1, rate / kPeriodsPerSecond)),
        queue_(static_cast<std::size_t>(periodFrames_) * kQueuedPeriods * kChannels),
        bufferEvent_(CreateEventA(nullptr, FALSE, FALSE, nullptr)),
        stopEvent_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

  // Stops the device thread before the events it waits on go.
  ~WasapiSink() override {
    if (stopEvent_) SetEvent(stopEvent_.get());
    if (thread_.joinable()) thread_.join();
  }

  // Starts the device thread and waits until the endpoint plays or failed.
  [[nodiscard]] bool start() {
    if (!bufferEvent_ || !stopEvent_) return false;
    std::promise<bool> started;
    std::future<bool> result = started.get_future();
    thread_ = std::thread([this, promise = std::move(started)]() mutable { run(promise); });
    return result.get();
  }

  std::uint32_t periodFrames() const noexcept override { return periodFrames_; }

  bool write(std::span<const float> frames) noexcept override {
    std::unique_lock lock(mutex_);
    while (!frames.empty()) {
      spaceFreed_.wait(lock, [this] { return failed_ || queued_ < queue_.size(); });
      if (failed_) return false;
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

 private:
  void run(std::promise<bool>& started) noexcept {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
      Endpoint endpoint;
      const bool playing = openEndpoint(endpoint);
      started.set_value(playing);
      if (playing) feed(endpoint);
    }
    if (SUCCEEDED(com)) CoUninitialize();
  }

  [[nodiscard]] bool openEndpoint(Endpoint& e) noexcept {
    if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                e.enumerator.out())))
      return false;
    if (FAILED(e.enumerator->GetDefaultAudioEndpoint(eRender, eConsole, e.device.typedOut()))) return false;
    if (FAILED(e.device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, e.client.out()))) return false;
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
    format.nChannels = kChannels;
    format.nSamplesPerSec = rate_;
    format.wBitsPerSample = 32;
    format.nBlockAlign = static_cast<WORD>(format.nChannels * format.wBitsPerSample / 8);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    // Where the system mixes at another rate, it may convert for us.
    const DWORD flags = AUDCLNT_STREAMFLAGS_EVENTCALLBACK;
    const DWORD convert = AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM | AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY;
    if (FAILED(e.client->Initialize(AUDCLNT_SHAREMODE_SHARED, flags, kBufferDuration, 0, &format, nullptr)) &&
        FAILED(e.client->Initialize(AUDCLNT_SHAREMODE_SHARED, flags | convert, kBufferDuration, 0, &format, nullptr)))
      return false;
    if (FAILED(e.client->SetEventHandle(bufferEvent_.get()))) return false;
    if (FAILED(e.client->GetBufferSize(&e.bufferFrames)) || e.bufferFrames == 0) return false;
    if (FAILED(e.client->GetService(__uuidof(IAudioRenderClient), e.render.out()))) return false;
    return SUCCEEDED(e.client->Start());
  }

  // The device thread's loop: on each buffer event, moves what is queued
  // into the endpoint buffer's free part.
  void feed(Endpoint& e) noexcept {
    const std::array<HANDLE, 2> events{bufferEvent_.get(), stopEvent_.get()};
    for (;;) {
      const DWORD woke = WaitForMultipleObjects(2, events.data(), FALSE, kEventTimeoutMs);
      if (woke == WAIT_OBJECT_0 + 1) break;
      if (woke == WAIT_FAILED || !refill(e)) {
        fail();
        break;
      }
    }
    (void)e.client->Stop();
  }

  [[nodiscard]] bool refill(Endpoint& e) noexcept {
    UINT32 padding = 0;
    if (FAILED(e.client->GetCurrentPadding(&padding))) return false;
    const UINT32 space = e.bufferFrames - std::min(padding, e.bufferFrames);
    UINT32 moved = 0;
    {
      const std::lock_guard lock(mutex_);
      moved = std::min<UINT32>(space, static_cast<UINT32>(queued_ / kChannels));
      if (moved > 0) {
        BYTE* data = nullptr;
        if (FAILED(e.render->GetBuffer(moved, &data))) return false;
        const std::size_t samples = static_cast<std::size_t>(moved) * kChannels;
        std::memcpy(data, queue_.data(), samples * sizeof(float));
        std::copy(queue_.begin() + static_cast<std::ptrdiff_t>(samples),
                  queue_.begin() + static_cast<std::ptrdiff_t>(queued_), queue_.begin());
        queued_ -= samples;
        if (FAILED(e.render->ReleaseBuffer(moved, 0))) return false;
      }
    }
    devicePadding_.store(padding + moved, std::memory_order_relaxed);
    if (moved > 0) spaceFreed_.notify_one();
    return true;
  }

  void fail() noexcept {
    {
      const std::lock_guard lock(mutex_);
      failed_ = true;
    }
    devicePadding_.store(0, std::memory_order_relaxed);
    spaceFreed_.notify_all();
  }

  std::uint32_t rate_;
  std::uint32_t periodFrames_;
  std::mutex mutex_;
  std::condition_variable spaceFreed_;
  std::vector<float> queue_;  // interleaved samples, the oldest first
  std::size_t queued_ = 0;    // samples in queue_
  bool failed_ = false;
  std::atomic<std::uint32_t> devicePadding_{0};
  win32::KernelHandle bufferEvent_;
  win32::KernelHandle stopEvent_;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<OutputSink> openWasapiSink(std::uint32_t rate) {
  auto sink = std::make_unique<WasapiSink>(rate);
  if (!sink->start()) return nullptr;
  return sink;
}

}  // namespace larkspin::engine
