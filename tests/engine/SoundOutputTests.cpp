// The sound outputs of Linux against a private PulseAudio (SoundServer.h):
// ALSA's "default" PCM, which reaches the server through ALSA's plug-in,
// and the server's own output (PulseSink). What is written is heard whole
// and at its level, when delayFrames() says it will be; interrupt() and a
// server that dies end a waiting write. The bounds on time are generous:
// they tell a wait that ends from one that hangs, and a right latency from
// a wrong one, on a busy machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>
#include <numbers>
#include <ostream>
#include <span>
#include <vector>

#include "SoundServer.h"
#include "engine/AlsaSink.h"
#include "engine/PulseSink.h"

namespace larkspin::engine::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kOutputRate = 44100;
constexpr double kToneHz = 440.0;
// Neither output may keep more than this queued ahead of what is heard: a
// pause or a turn of the volume is heard within it.
constexpr std::uint32_t kMaxDelayFrames = kOutputRate / 5;

[[nodiscard]] std::size_t framesOf(double seconds) {
  return static_cast<std::size_t>(std::lround(seconds * kOutputRate));
}
[[nodiscard]] Clock::duration durationOf(double frames) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frames / kOutputRate));
}
[[nodiscard]] double msOf(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Interleaved stereo: `before` s of silence, `tone` s of a 440 Hz sine at
// the two channels' amplitudes, then `after` s of silence.
[[nodiscard]] std::vector<float> toneBetweenSilences(double before, double tone, double after, float left,
                                                     float right) {
  std::vector<float> frames(2 * (framesOf(before) + framesOf(tone) + framesOf(after)), 0.0f);
  for (std::size_t i = 0; i < framesOf(tone); ++i) {
    const auto sine =
        static_cast<float>(std::sin(2.0 * std::numbers::pi * kToneHz * static_cast<double>(i) / kOutputRate));
    frames[2 * (framesOf(before) + i)] = left * sine;
    frames[2 * (framesOf(before) + i) + 1] = right * sine;
  }
  return frames;
}

// The first and one past the last sample louder than a whisper.
struct Span {
  std::size_t first = 0, end = 0;
};
[[nodiscard]] Span loudPart(const std::vector<float>& samples) {
  const auto loud = [](float s) { return std::abs(s) > 0.05f; };
  const auto first = std::find_if(samples.begin(), samples.end(), loud);
  const auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
  if (first == samples.end()) return {};
  return {static_cast<std::size_t>(first - samples.begin()), static_cast<std::size_t>(last - samples.begin())};
}
[[nodiscard]] double rms(const std::vector<float>& samples, Span part) {
  double sum = 0.0;
  for (std::size_t i = part.first; i < part.end; ++i) sum += double{samples[i]} * samples[i];
  return part.end > part.first ? std::sqrt(sum / static_cast<double>(part.end - part.first)) : 0.0;
}
// From the upward zero crossings.
[[nodiscard]] double pitch(const std::vector<float>& samples, Span part) {
  int crossings = 0;
  for (std::size_t i = part.first + 1; i < part.end; ++i) crossings += samples[i - 1] < 0.0f && samples[i] >= 0.0f;
  return crossings * double{kOutputRate} / static_cast<double>(part.end - part.first);
}
// When the sink played the recording's frame `index`: the time its piece
// arrived, less the frames after it in the piece.
[[nodiscard]] Clock::time_point playedAt(const Recorder::Recording& recording, std::size_t index) {
  for (const auto& [arrived, framesByThen] : recording.arrivals) {
    if (framesByThen > index) return arrived - durationOf(static_cast<double>(framesByThen - index));
  }
  return {};
}

struct SinkKind {
  const char* name;
  std::unique_ptr<OutputSink> (*open)(std::uint32_t rate);
};
// Names the output in the tests' names.
void PrintTo(const SinkKind& kind, std::ostream* out) { *out << kind.name; }
const SinkKind kAlsaThroughPlugIn{"AlsaThroughPlugIn", openAlsaSink};
const SinkKind kPulseNative{"PulseNative", openPulseSink};

// The recording starts first: the null sink then plays in 10 ms blocks,
// as a sound card would (idle, it sleeps for seconds, and the first stream
// waits for it), and the sink is opened just before it is written to, as
// the engine does (ALSA's plug-in reports a delay of 0 for good when its
// first frames come a second after the opening).
class SoundOutput : public ::testing::TestWithParam<SinkKind> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.start()) << "pulseaudio did not start:\n" << server.log();
    recorder = std::make_unique<Recorder>();
    ASSERT_TRUE(recorder->awaitSamples()) << "parec recorded nothing";
    sink = GetParam().open(kOutputRate);
    ASSERT_NE(sink, nullptr) << "no " << GetParam().name << " output on the private server";
  }

  // Writes `frames` a period at a time, as the mixer thread does, calling
  // `afterEach` with the frames written so far; false when a write fails.
  template <typename AfterEach>
  [[nodiscard]] bool play(std::span<const float> frames, AfterEach afterEach) {
    const std::size_t period = std::size_t{sink->periodFrames()} * 2;
    for (std::size_t done = 0; done < frames.size(); done += period) {
      if (!sink->write(frames.subspan(done, std::min(period, frames.size() - done)))) return false;
      afterEach(std::min(done + period, frames.size()) / 2);
    }
    return true;
  }

  // Starts `writer`: a thread that writes silence until a write fails (or
  // the test ends); its result is when.
  void writeSilenceUntilAWriteFails() {
    writer = std::async(std::launch::async, [this] {
      const std::vector<float> silence(std::size_t{sink->periodFrames()} * 2, 0.0f);
      while (!testEnded && sink->write(silence)) {
      }
      return Clock::now();
    });
  }

  // A writer that a failed check left running stops before the sink goes.
  void TearDown() override { testEnded = true; }

  SoundServer server;
  std::unique_ptr<Recorder> recorder;
  std::unique_ptr<OutputSink> sink;
  std::atomic<bool> testEnded{false};
  std::future<Clock::time_point> writer;  // last: joined first
};

TEST_P(SoundOutput, PlaysWhatIsWrittenWholeAndAtItsLevel) {
  // Left and right at their own levels: a swap would show.
  ASSERT_TRUE(play(toneBetweenSilences(0.3, 1.0, 0.5, 0.5f, 0.25f), [](std::size_t) {}));
  std::this_thread::sleep_for(200ms);
  const Recorder::Recording heard = recorder->stop();

  const Span tone = loudPart(heard.left);
  ASSERT_GT(tone.end, tone.first) << "nothing loud was recorded";
  EXPECT_NEAR(static_cast<double>(tone.end - tone.first) / kOutputRate, 1.0, 0.03) << "the tone's length";
  EXPECT_NEAR(rms(heard.left, tone), 0.5 / std::numbers::sqrt2, 0.01);
  EXPECT_NEAR(rms(heard.right, tone), 0.25 / std::numbers::sqrt2, 0.005);
  EXPECT_NEAR(pitch(heard.left, tone), kToneHz, 5.0);
}

TEST_P(SoundOutput, DelayIsWhatIsQueuedAheadOfTheEar) {
  const double silenceFirst = 0.8;
  const std::size_t toneStart = framesOf(silenceFirst);
  std::vector<std::uint32_t> steadyDelays;
  Clock::time_point expectedOnset{};
  ASSERT_TRUE(play(toneBetweenSilences(silenceFirst, 0.3, 0.4, 0.5f, 0.5f), [&](std::size_t written) {
    const Clock::time_point now = Clock::now();
    const std::uint32_t delay = sink->delayFrames();
    if (written >= framesOf(0.5)) steadyDelays.push_back(delay);  // the start is behind
    if (written > toneStart && expectedOnset == Clock::time_point{}) {
      // The tone's first frame is heard once what was queued before it is.
      expectedOnset = now + durationOf(static_cast<double>(delay) - static_cast<double>(written - toneStart));
    }
  }));
  std::this_thread::sleep_for(200ms);
  const Recorder::Recording heard = recorder->stop();

  ASSERT_FALSE(steadyDelays.empty());
  for (const std::uint32_t delay : steadyDelays) {
    EXPECT_GT(delay, 0u);
    EXPECT_LE(delay, kMaxDelayFrames);
  }
  const Span tone = loudPart(heard.left);
  ASSERT_GT(tone.end, tone.first) << "nothing loud was recorded";
  const double lateMs = msOf(playedAt(heard, tone.first) - expectedOnset);
  // The null sink hands its monitor what it plays up to 10 ms early (the
  // recorder's latency), the recorder gets it a little later.
  EXPECT_GT(lateMs, -40.0) << "heard before delayFrames() said";
  EXPECT_LT(lateMs, 60.0) << "heard after delayFrames() said";
}

TEST_P(SoundOutput, InterruptEndsAWaitingWrite) {
  writeSilenceUntilAWriteFails();
  std::this_thread::sleep_for(500ms);  // the buffer is full: each write waits for room
  ASSERT_EQ(writer.wait_for(0s), std::future_status::timeout) << "a write failed before the interrupt";
  const Clock::time_point asked = Clock::now();
  sink->interrupt();
  ASSERT_EQ(writer.wait_for(10s), std::future_status::ready) << "the waiting write never ended";
  EXPECT_LT(msOf(writer.get() - asked), 1000.0);
  const std::vector<float> silence(std::size_t{sink->periodFrames()} * 2, 0.0f);
  EXPECT_FALSE(sink->write(silence)) << "a write after the interrupt";
}

TEST_P(SoundOutput, AServerThatDiesEndsTheWrites) {
  writeSilenceUntilAWriteFails();
  std::this_thread::sleep_for(500ms);
  ASSERT_EQ(writer.wait_for(0s), std::future_status::timeout) << "a write failed while the server ran";
  server.kill();
  EXPECT_EQ(writer.wait_for(10s), std::future_status::ready) << "write() hung after the server died";
}

INSTANTIATE_TEST_SUITE_P(Linux, SoundOutput, ::testing::Values(kAlsaThroughPlugIn, kPulseNative),
                         [](const ::testing::TestParamInfo<SinkKind>& kind) { return std::string(kind.param.name); });

// What only the server's own output does.
class PulseOutput : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server.start()) << "pulseaudio did not start:\n" << server.log(); }
  SoundServer server;
};

TEST_F(PulseOutput, NamesItselfToTheServer) {
  const std::unique_ptr<OutputSink> sink = openPulseSink(kOutputRate);
  ASSERT_NE(sink, nullptr);
  const std::vector<float> silence(std::size_t{sink->periodFrames()} * 2, 0.0f);
  ASSERT_TRUE(sink->write(silence));
  const std::string inputs = pactl("list sink-inputs");
  EXPECT_NE(inputs.find("application.name = \"Larkspin\""), std::string::npos) << inputs;
  EXPECT_NE(inputs.find("application.icon_name = \"larkspin\""), std::string::npos) << inputs;
  EXPECT_NE(inputs.find("media.role = \"music\""), std::string::npos) << inputs;
  EXPECT_NE(inputs.find("s16le 2ch 44100Hz"), std::string::npos) << inputs;
}

TEST_F(PulseOutput, ComesBackWhenTheServerDoes) {
  const std::unique_ptr<OutputSink> sink = openPulseSink(kOutputRate);
  ASSERT_NE(sink, nullptr);
  EXPECT_TRUE(sink->deviceAvailable());
  const std::vector<float> silence(std::size_t{sink->periodFrames()} * 2, 0.0f);
  server.kill();
  // The mixer thread keeps time while its writes fail.
  const auto writesUntil = [&](bool result) {
    for (int i = 0; i < 200; ++i) {
      if (sink->write(silence) == result) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  };
  ASSERT_TRUE(writesUntil(false)) << "writes went on without a server";
  EXPECT_FALSE(sink->deviceAvailable());

  ASSERT_TRUE(server.start()) << "pulseaudio did not start again:\n" << server.log();
  ASSERT_TRUE(writesUntil(true)) << "the output never found the new server";
  EXPECT_TRUE(sink->deviceAvailable());
  Recorder recorder;
  ASSERT_TRUE(recorder.awaitSamples()) << "parec recorded nothing";
  const std::vector<float> tone = toneBetweenSilences(0.0, 0.5, 0.3, 0.5f, 0.5f);
  const std::size_t period = std::size_t{sink->periodFrames()} * 2;
  for (std::size_t done = 0; done < tone.size(); done += period) {
    ASSERT_TRUE(sink->write(std::span(tone).subspan(done, std::min(period, tone.size() - done))));
  }
  std::this_thread::sleep_for(200ms);
  const Recorder::Recording heard = recorder.stop();
  EXPECT_NEAR(rms(heard.left, loudPart(heard.left)), 0.5 / std::numbers::sqrt2, 0.01) << "the tone after the return";
}

TEST(PulseOutputWithoutServer, OpensNothing) {
  const SoundServer none;  // a runtime folder where no server listens
  EXPECT_EQ(openPulseSink(kOutputRate), nullptr);
}

}  // namespace
}  // namespace larkspin::engine::testing
