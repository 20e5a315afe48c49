// The Windows sound devices, on whatever output the system has (under Wine
// in scripts/windows-test.sh: PulseAudio's null sink). Writing more than the
// sink can hold only finishes if the device drains it, and the latency the
// spectrum skips is what is queued and no more.
#include "engine/WasapiSink.h"
#include "engine/WaveOutSink.h"

#include <gtest/gtest.h>

#include <vector>

namespace larkspin::engine {
namespace {

constexpr std::uint32_t kRate = 44100;

using SinkOpener = std::unique_ptr<OutputSink> (*)(std::uint32_t);

class WindowsSink : public ::testing::TestWithParam<SinkOpener> {};

TEST_P(WindowsSink, PlaysAtTheDevicesPaceAndReportsWhatIsQueued) {
  const std::unique_ptr<OutputSink> sink = GetParam()(kRate);
  if (!sink) GTEST_SKIP() << "no sound device here";
  EXPECT_EQ(sink->periodFrames(), kRate / 100) << "the mixer's 10 ms";
  const std::vector<float> period(static_cast<size_t>(sink->periodFrames()) * 2, 0.25f);
  // Half a second: well beyond what either sink queues.
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(sink->write(period));
  const std::uint32_t delay = sink->delayFrames();
  EXPECT_GT(delay, 0u);
  EXPECT_LE(delay, kRate * 3 / 10) << "at most the device buffer and the sink's own queue";
}

INSTANTIATE_TEST_SUITE_P(Devices, WindowsSink, ::testing::Values(&openWasapiSink, &openWaveOutSink),
                         [](const auto& device) { return device.index == 0 ? "Wasapi" : "WaveOut"; });

}  // namespace
}  // namespace larkspin::engine
