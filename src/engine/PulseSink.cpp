#include "engine/PulseSink.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>

#include "engine/Pcm16.h"
#include "engine/PulseLibrary.h"

namespace larkspin::engine {
namespace {

using Clock = std::chrono::steady_clock;

// The server keeps at most kTargetMs queued ahead of what is heard (with
// ADJUST_LATENCY its sink's own buffer counts in it, about a quarter) and
// asks for more each time kRequestMs of it has been played. The mixer
// thread then wakes about 20 times a second (through ALSA's plug-in, 30
// times, and the plug-in's own thread 55), the server 80 (100). Of the
// targets tried (150, 180 and 200 ms) the longest cost least, and 16-bit
// samples less than float ones (scripts/bench-cpu.sh, the hidden rows).
constexpr std::uint64_t kTargetMs = 200;
constexpr std::uint64_t kRequestMs = 50;
constexpr std::uint32_t kMaxPeriodFrames = 8192;
constexpr std::uint32_t kChannels = 2;
constexpr std::size_t kFrameBytes = kChannels * sizeof(std::int16_t);
// A local server answers within milliseconds; one that does not within
// kConnectTimeout, or that takes no sound for kStallTimeout, is given up and
// looked for again after kRetryInterval.
constexpr auto kConnectTimeout = std::chrono::seconds(2);
constexpr auto kStallTimeout = std::chrono::seconds(2);
constexpr auto kRetryInterval = std::chrono::seconds(1);

constexpr const char* kApplicationName = "Larkspin";
constexpr const char* kIconName = "larkspin";
constexpr const char* kStreamName = "Music";
constexpr const char* kMediaRole = "music";

struct MainloopFree {
  const PulseLibrary* pa;
  void operator()(pa_mainloop* loop) const noexcept { pa->pa_mainloop_free(loop); }
};
struct ContextEnd {
  const PulseLibrary* pa;
  void operator()(pa_context* context) const noexcept {
    pa->pa_context_disconnect(context);
    pa->pa_context_unref(context);
  }
};
struct StreamEnd {
  const PulseLibrary* pa;
  void operator()(pa_stream* stream) const noexcept {
    pa->pa_stream_disconnect(stream);  // refused, harmlessly, when it failed
    pa->pa_stream_unref(stream);
  }
};
struct ProplistFree {
  const PulseLibrary* pa;
  void operator()(pa_proplist* list) const noexcept { pa->pa_proplist_free(list); }
};
using MainloopPtr = std::unique_ptr<pa_mainloop, MainloopFree>;
using ContextPtr = std::unique_ptr<pa_context, ContextEnd>;
using StreamPtr = std::unique_ptr<pa_stream, StreamEnd>;
using ProplistPtr = std::unique_ptr<pa_proplist, ProplistFree>;

enum class Progress { Pending, Ready, Failed };

[[nodiscard]] Progress progressOf(pa_context_state_t state) noexcept {
  if (state == PA_CONTEXT_READY) return Progress::Ready;
  if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) return Progress::Failed;
  return Progress::Pending;
}
[[nodiscard]] Progress progressOf(pa_stream_state_t state) noexcept {
  if (state == PA_STREAM_READY) return Progress::Ready;
  if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) return Progress::Failed;
  return Progress::Pending;
}

[[nodiscard]] std::uint32_t bytesFor(std::uint64_t ms, std::uint32_t rate) noexcept {
  return static_cast<std::uint32_t>(ms * rate / 1000 * kFrameBytes);
}

class PulseSink final : public OutputSink {
 public:
  PulseSink(const PulseLibrary& pa, std::uint32_t rate, MainloopPtr loop)
      : pa_(pa), rate_(rate), loop_(std::move(loop)), context_(nullptr, {&pa}), stream_(nullptr, {&pa}) {}

  // Connects to the server and opens the stream; false when either fails
  // (nothing is kept then).
  [[nodiscard]] bool connect() noexcept {
    stream_.reset();
    context_.reset();
    const Clock::time_point deadline = Clock::now() + kConnectTimeout;
    ContextPtr context = newContext();
    if (!context || pa_.pa_context_connect(context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    if (!await([&] { return progressOf(pa_.pa_context_get_state(context.get())); }, deadline)) return false;
    StreamPtr stream = newStream(context.get());
    if (!stream || !connectStream(stream.get())) return false;
    if (!await([&] { return progressOf(pa_.pa_stream_get_state(stream.get())); }, deadline)) return false;
    context_ = std::move(context);
    stream_ = std::move(stream);
    framesSinceConnect_ = 0;
    const pa_buffer_attr* granted = pa_.pa_stream_get_buffer_attr(stream_.get());
    requestBytes_ = granted != nullptr && granted->minreq >= kFrameBytes ? granted->minreq / kFrameBytes * kFrameBytes
                                                                         : kFrameBytes;
    available_.store(true, std::memory_order_release);
    return true;
  }

  // The server may grant another request size than asked for: the mixer's
  // period follows the first stream's, so that one request is one period.
  // Before the mixer thread starts.
  void takeGrantedPeriod() noexcept {
    periodFrames_ = std::clamp<std::uint32_t>(static_cast<std::uint32_t>(requestBytes_ / kFrameBytes), 1,
                                              kMaxPeriodFrames);
  }

  std::uint32_t periodFrames() const noexcept override { return periodFrames_; }

  bool write(std::span<const float> frames) noexcept override {
    while (frames.size() >= kChannels) {
      if (interrupted_.load(std::memory_order_acquire)) return false;
      if (!stream_ && !reconnectWhenDue()) return false;
      const std::size_t room = awaitRoom(std::min(frames.size() / kChannels * kFrameBytes, requestBytes_));
      if (room == 0) {
        if (!interrupted_.load(std::memory_order_acquire)) lose();
        return false;
      }
      const std::size_t sent = send(frames.first(std::min(frames.size(), room / kFrameBytes * kChannels)));
      if (sent == 0) {
        lose();
        return false;
      }
      frames = frames.subspan(sent);
    }
    return true;
  }

  std::uint32_t delayFrames() noexcept override {
    if (!stream_) return 0;
    pa_usec_t latency = 0;
    int negative = 0;
    // Until the server's first timing report (a moment after the start)
    // nothing has been played: all that was written is still to come.
    if (pa_.pa_stream_get_latency(stream_.get(), &latency, &negative) < 0) {
      return static_cast<std::uint32_t>(std::min<std::uint64_t>(framesSinceConnect_, UINT32_MAX));
    }
    if (negative != 0) return 0;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(latency * rate_ / 1'000'000, UINT32_MAX));
  }

  bool deviceAvailable() const noexcept override { return available_.load(std::memory_order_acquire); }

  void interrupt() noexcept override {
    interrupted_.store(true, std::memory_order_release);
    pa_.pa_mainloop_wakeup(loop_.get());
  }

 private:
  [[nodiscard]] ContextPtr newContext() noexcept {
    const ProplistPtr properties(pa_.pa_proplist_new(), {&pa_});
    if (!properties) return {nullptr, {&pa_}};
    pa_.pa_proplist_sets(properties.get(), PA_PROP_APPLICATION_NAME, kApplicationName);
    pa_.pa_proplist_sets(properties.get(), PA_PROP_APPLICATION_ICON_NAME, kIconName);
    return {pa_.pa_context_new_with_proplist(pa_.pa_mainloop_get_api(loop_.get()), kApplicationName,
                                             properties.get()),
            {&pa_}};
  }

  [[nodiscard]] StreamPtr newStream(pa_context* context) noexcept {
    const ProplistPtr properties(pa_.pa_proplist_new(), {&pa_});
    if (!properties) return {nullptr, {&pa_}};
    pa_.pa_proplist_sets(properties.get(), PA_PROP_MEDIA_ROLE, kMediaRole);
    const pa_sample_spec format{PA_SAMPLE_S16LE, rate_, static_cast<std::uint8_t>(kChannels)};
    return {pa_.pa_stream_new_with_proplist(context, kStreamName, &format, nullptr, properties.get()), {&pa_}};
  }

  // Playback on the default sink, starting once the buffer is nearly full
  // (the server's default); the latency is interpolated between the
  // server's timing reports, so asking for it costs no round trip.
  [[nodiscard]] bool connectStream(pa_stream* stream) noexcept {
    pa_buffer_attr buffer{};
    buffer.maxlength = UINT32_MAX;
    buffer.tlength = bytesFor(kTargetMs, rate_);
    buffer.prebuf = UINT32_MAX;
    buffer.minreq = bytesFor(kRequestMs, rate_);
    buffer.fragsize = UINT32_MAX;
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE |
                                                      PA_STREAM_INTERPOLATE_TIMING);
    return pa_.pa_stream_connect_playback(stream, nullptr, &buffer, flags, nullptr, nullptr) >= 0;
  }

  // Runs the mainloop until `progress` says Ready (true) or Failed, the
  // deadline passes or the sink is interrupted (false).
  template <typename ProgressOf>
  [[nodiscard]] bool await(ProgressOf progress, Clock::time_point deadline) noexcept {
    for (;;) {
      switch (progress()) {
        case Progress::Ready: return true;
        case Progress::Failed: return false;
        case Progress::Pending: break;
      }
      if (!turn(deadline)) return false;
    }
  }

  // Waits for what the server asks for: the bytes the stream takes now, at
  // least `wanted`; 0 when the connection failed, stalled or the sink was
  // interrupted. Each request of the server is at least a request size, so
  // up to that much comes; a period goes in one piece, one message for the
  // server rather than two.
  [[nodiscard]] std::size_t awaitRoom(std::size_t wanted) noexcept {
    const Clock::time_point deadline = Clock::now() + kStallTimeout;
    for (;;) {
      // A context that fails takes its stream with it.
      if (progressOf(pa_.pa_stream_get_state(stream_.get())) != Progress::Ready) return 0;
      const std::size_t room = pa_.pa_stream_writable_size(stream_.get());
      if (room == static_cast<std::size_t>(-1)) return 0;
      if (room >= wanted) return room;
      if (!turn(deadline)) return 0;
    }
  }

  // One turn of the mainloop: sleeps until the server sends something, a
  // timer is due, interrupt() wakes it or the deadline comes, then handles
  // what came. False when there is no time left, the sink was interrupted
  // or the loop failed.
  [[nodiscard]] bool turn(Clock::time_point deadline) noexcept {
    const Clock::time_point now = Clock::now();
    if (interrupted_.load(std::memory_order_acquire) || now >= deadline) return false;
    const auto timeout = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now).count();
    if (pa_.pa_mainloop_prepare(loop_.get(), static_cast<int>(std::min<std::int64_t>(timeout, INT_MAX))) < 0) {
      return false;
    }
    // Preparing drops the wake-ups that came before; an interrupt() that
    // came between the check above and here would be lost with them.
    if (interrupted_.load(std::memory_order_acquire)) pa_.pa_mainloop_wakeup(loop_.get());
    if (pa_.pa_mainloop_poll(loop_.get()) < 0) return false;
    return pa_.pa_mainloop_dispatch(loop_.get()) >= 0;
  }

  // Converts and queues the first samples of `samples` straight into the
  // server's shared memory; the number of samples queued, 0 on failure.
  [[nodiscard]] std::size_t send(std::span<const float> samples) noexcept {
    void* block = nullptr;
    std::size_t bytes = samples.size() * sizeof(std::int16_t);
    if (pa_.pa_stream_begin_write(stream_.get(), &block, &bytes) < 0 || block == nullptr) return 0;
    // The block may be smaller than asked for (a pool's largest block).
    const std::size_t count = std::min(samples.size(), bytes / kFrameBytes * kChannels);
    toPcm16(samples.first(count), std::span(static_cast<std::int16_t*>(block), count));
    if (pa_.pa_stream_write(stream_.get(), block, count * sizeof(std::int16_t), nullptr, 0, PA_SEEK_RELATIVE) < 0) {
      return 0;
    }
    framesSinceConnect_ += count / kChannels;
    return count;
  }

  // The server went away or stalled: silence until the next attempt.
  void lose() noexcept {
    stream_.reset();
    context_.reset();
    lastAttempt_ = Clock::now();
    available_.store(false, std::memory_order_release);
  }

  [[nodiscard]] bool reconnectWhenDue() noexcept {
    const Clock::time_point now = Clock::now();
    if (now - lastAttempt_ < kRetryInterval) return false;
    lastAttempt_ = now;
    return connect();
  }

  const PulseLibrary& pa_;
  std::uint32_t rate_;
  std::uint32_t periodFrames_ = static_cast<std::uint32_t>(kRequestMs * rate_ / 1000);
  MainloopPtr loop_;  // declared first: it goes after the context and stream
  ContextPtr context_;
  StreamPtr stream_;
  std::size_t requestBytes_ = kFrameBytes;  // the stream's request size, in whole frames
  std::uint64_t framesSinceConnect_ = 0;
  Clock::time_point lastAttempt_{};
  std::atomic<bool> available_{false};
  std::atomic<bool> interrupted_{false};
};

}  // namespace

std::unique_ptr<OutputSink> openPulseSink(std::uint32_t rate) {
  const PulseLibrary* pa = PulseLibrary::system();
  if (pa == nullptr) return nullptr;
  MainloopPtr loop(pa->pa_mainloop_new(), {pa});
  if (!loop) return nullptr;
  auto sink = std::make_unique<PulseSink>(*pa, rate, std::move(loop));
  if (!sink->connect()) return nullptr;
  sink->takeGrantedPeriod();
  return sink;
}

}  // namespace larkspin::engine
