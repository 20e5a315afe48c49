// Modules through the offline engine, and against libopenmpt's own output.
#include <libopenmpt/libopenmpt.hpp>
#include <sndfile.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>

#include "EngineTestSupport.h"
#include "engine/ModuleSource.h"
#include "engine/Pcm16.h"
#include "engine/TrackRender.h"
#include "support/TempTree.h"

namespace larkspin::engine::testing {
namespace {

// The two counts also bound the seeks in the next test: 115 orders make 114 the last that kXm
// accepts.
TEST(Module, LengthIsTheCountOfOrders) {
  auto engine = offlineEngine();
  for (const auto& [path, orders] : {std::pair{kS3m, 13u}, std::pair{kXm, 115u}}) {
    const ChannelHandle h = engine->loadModule(path);
    ASSERT_NE(h, kNoChannel) << path;
    EXPECT_EQ(engine->moduleLength(h), orders) << path;
    EXPECT_EQ(engine->streamLength(h), kLengthError) << "a module is no stream";
  }
}

// A position packs the order into bits 0 to 15 and the row into bits 16 to 31. It is read back
// before any rendering, because playing moves the row on.
TEST(Module, SetPositionLandsOnTheOrderAsked) {
  auto engine = offlineEngine();
  const ChannelHandle h = engine->loadModule(kXm);
  ASSERT_TRUE(engine->play(h, true));
  render(*engine, 4410);
  for (const std::uint64_t order : {std::uint64_t{0}, std::uint64_t{7}, std::uint64_t{57}, std::uint64_t{114}}) {
    ASSERT_TRUE(engine->setPosition(h, order)) << order;
    EXPECT_EQ(engine->position(h), order) << "order in the low 16 bits, row 0 above";
    // Short enough that the song is still in the order asked for; the mask drops the row, which
    // may have moved.
    render(*engine, 441);
    EXPECT_EQ(engine->position(h) & 0xFFFF, order) << "it plays on from there";
  }
  // The shift binds tighter than the or: row 16 gives 1048576, and order 3 makes it 1048579.
  ASSERT_TRUE(engine->setPosition(h, 3 | 16u << 16));
  EXPECT_EQ(engine->position(h), 3u | 16u << 16) << "a row rides in bits 16..31";
  EXPECT_FALSE(engine->setPosition(h, 115)) << "past the last order";
  // The low 32 bits of this value are zero, so a seek that cut it to 32 bits would take it for
  // order 0, row 0 and succeed.
  EXPECT_FALSE(engine->setPosition(h, std::uint64_t{1} << 40));
  EXPECT_EQ(engine->position(h), 3u | 16u << 16) << "a refused seek leaves the position";
}

TEST(Module, PlaysOnceToItsEndAndRestarts) {
  auto engine = offlineEngine();
  const ChannelHandle h = engine->loadModule(kS3m);
  ASSERT_TRUE(engine->play(h, true));
  // The cap of 600 s ends the test even if the song loops; a count below it then proves that the
  // song stopped by itself.
  const std::uint64_t frames = renderChannel(*engine, h, 600 * kRate, [](std::span<const float>) { return true; });
  EXPECT_GT(frames, 60 * kRate);
  EXPECT_LT(frames, 600 * kRate) << "the song stops at its end instead of looping";
  EXPECT_EQ(engine->isActive(h), kChannelStopped);
  ASSERT_TRUE(engine->play(h, true));
  // Checked before the next render, which would move the position off 0.
  EXPECT_EQ(engine->position(h), 0u);
  const std::vector<float> again = render(*engine, kRate);
  EXPECT_GT(*std::max_element(again.begin(), again.end()), 0.05f) << "sound after a restart";
  EXPECT_EQ(engine->isActive(h), kChannelPlaying);
}

// The module rendered straight through libopenmpt with the engine's
// settings and block size, as 16-bit samples. (libopenmpt's float output
// itself varies by about 1e-6 with the size of the blocks asked for.)
std::vector<std::int16_t> renderWithLibopenmpt(const std::string& path) {
  // A file that libopenmpt can't read makes the constructor throw, which fails the calling test.
  // The log stream keeps the library's messages off the console.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream log;
  openmpt::module module(in, log, {{"play.at_end", kModuleAtEnd}, {"seek.sync_samples", kModuleSyncSamplesOnSeek}});
  // 0 means play once without repeats, so that the read below comes to return 0 and the loop ends.
  module.set_repeat_count(0);
  module.set_render_param(openmpt::module::RENDER_VOLUMERAMPING_STRENGTH, kModuleVolumeRamping);
  std::vector<float> block(kBlockFrames * 2);
  std::vector<std::int16_t> pcm;
  // n counts frames and may be less than a full block at the end, so n * 2 samples are taken
  // rather than the whole buffer.
  while (const std::size_t n = module.read_interleaved_stereo(kRate, kBlockFrames, block.data()))
    for (std::size_t i = 0; i < n * 2; ++i) pcm.push_back(toPcm16(block[i]));
  return pcm;
}

// On a failed open it returns no samples and leaves rate as it was. The checks are EXPECT because
// gtest's ASSERT needs a function that returns void.
std::vector<std::int16_t> readPcm16(const std::string& path, int* rate) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(file, nullptr) << path;
  if (!file) return {};
  *rate = info.samplerate;
  EXPECT_EQ(info.channels, 2);
  std::vector<std::int16_t> pcm(static_cast<std::size_t>(info.frames * 2));
  sf_readf_short(file, pcm.data(), info.frames);
  sf_close(file);
  return pcm;
}

// larkspin-kit render writes the same music as libopenmpt renders.
class KitRender : public ::testing::TestWithParam<std::string> {};

// The kit runs as a child process and writes a WAV file, which is read back and held against the
// direct render. Both sides are 16-bit, so the comparison can demand a difference of 0.
TEST_P(KitRender, MatchesLibopenmptSampleForSample) {
  const larkspin::testing::TempTree tree;
  const std::string out = (tree.root() / "kit-render.wav").string();
  // Single quotes keep a path with spaces as one argument for the shell that std::system() starts.
  const std::string command = std::string(LARKSPIN_KIT) + " render '" + GetParam() + "' '" + out + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  int rate = 0;
  const std::vector<std::int16_t> ours = readPcm16(out, &rate);
  const std::vector<std::int16_t> theirs = renderWithLibopenmpt(GetParam());
  EXPECT_EQ(rate, 44100);
  // Must end the test on a mismatch, since the loop below indexes both vectors by the size of the
  // first.
  ASSERT_EQ(ours.size(), theirs.size()) << "the same length to the frame";
  int maxDifference = 0;
  for (std::size_t i = 0; i < ours.size(); ++i) maxDifference = std::max(maxDifference, std::abs(ours[i] - theirs[i]));
  EXPECT_EQ(maxDifference, 0);
}

INSTANTIATE_TEST_SUITE_P(DebianModules, KitRender, ::testing::Values(kS3m, kXm));

}  // namespace
}  // namespace larkspin::engine::testing
