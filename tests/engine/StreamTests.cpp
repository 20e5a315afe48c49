// Streams through the offline engine: lengths, positions, seeks, pause.
#include <sndfile.h>

#include <algorithm>

#include "EngineTestSupport.h"

namespace larkspin::engine::testing {
namespace {

// Lengths are seconds x rate x 4, the 4 being two channels of two bytes: two seconds at 44100 Hz
// make 352,800.
struct LengthCase {
  const char* file;
  std::uint64_t bytes;      // expected length
  std::uint64_t tolerance;  // MP3 framing may add or drop a little
};

class StreamLength : public ::testing::TestWithParam<LengthCase> {};

// The unit is the same whatever the file holds: the mono file counts as stereo too, so its three
// seconds at 48 kHz give 576,000 bytes. A length must also be a whole number of 4-byte frames,
// even where the tolerance lets it vary.
TEST_P(StreamLength, IsBytesOf16BitStereoAtTheFilesRate) {
  auto engine = offlineEngine();
  const ChannelHandle h = engine->createStream(fixture(GetParam().file));
  ASSERT_NE(h, kNoChannel);
  const std::uint64_t length = engine->streamLength(h);
  EXPECT_NEAR(static_cast<double>(length), static_cast<double>(GetParam().bytes), GetParam().tolerance);
  EXPECT_EQ(length % 4, 0u);
  EXPECT_EQ(engine->moduleLength(h), kLengthError) << "a stream is no module";
}

// WAV and Ogg lengths must match to the byte; the MP3 may be off by 1152 frames, which is one
// MPEG-1 Layer III frame, or 4608 bytes.
INSTANTIATE_TEST_SUITE_P(Fixtures, StreamLength,
                         ::testing::Values(LengthCase{"tone-44k-stereo.wav", 2 * 44100 * 4, 0},
                                           LengthCase{"tone-48k-mono.ogg", 3 * 48000 * 4, 0},
                                           LengthCase{"tone-44k.mp3", 2 * 44100 * 4, 1152 * 4}));

// The WAV's own frames, read straight with libsndfile.
std::vector<float> readWav(const std::string& path) {
  // libsndfile wants the format field zero when it opens such a file for reading, hence the
  // braces.
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(file, nullptr);
  // Samples are interleaved, so the buffer needs frames x channels floats, while sf_readf_float
  // below counts in frames.
  std::vector<float> frames(static_cast<std::size_t>(info.frames * info.channels));
  sf_readf_float(file, frames.data(), info.frames);
  sf_close(file);
  return frames;
}

TEST(Stream, PlaysTheFilesSamplesAndSeeksToTheExactFrame) {
  auto engine = offlineEngine();
  const std::vector<float> file = readWav(fixture("tone-44k-stereo.wav"));
  const ChannelHandle h = engine->createStream(fixture("tone-44k-stereo.wav"));
  ASSERT_TRUE(engine->play(h, true));
  std::vector<float> out = render(*engine, 1000);
  // Exact equality is meant: at the default settings this file's samples must reach the output
  // unaltered, with no fade at the start.
  EXPECT_TRUE(std::equal(out.begin(), out.end(), file.begin()));
  EXPECT_EQ(engine->position(h), 1000u * 4);

  // The first frame, frame 10,000 and the last one, since 352,796 is the length of 352,800 less
  // one frame. A sample takes two bytes, so byte / 2 is the index of the frame's left sample:
  // 40,000 gives 20,000, and the right one follows it.
  for (const std::uint64_t byte : {std::uint64_t{0}, std::uint64_t{40'000}, std::uint64_t{352'796}}) {
    ASSERT_TRUE(engine->setPosition(h, byte));
    EXPECT_EQ(engine->position(h), byte);
    out = render(*engine, 1);
    EXPECT_EQ(out[0], file[byte / 2]) << byte;
    EXPECT_EQ(out[1], file[byte / 2 + 1]) << byte;
  }
  ASSERT_TRUE(engine->setPosition(h, 40'003));
  EXPECT_EQ(engine->position(h), 40'000u) << "rounded down to a whole frame";
}

TEST(Stream, RefusesPositionsAtOrPastTheEnd) {
  auto engine = offlineEngine();
  const ChannelHandle h = engine->createStream(fixture("tone-44k-stereo.wav"));
  // Starts away from zero, so that a refused seek which rewound the stream would show.
  ASSERT_TRUE(engine->setPosition(h, 4000));
  // The length itself, an offset that rounds down to it, and the largest 64-bit value, which would
  // expose arithmetic that wraps round.
  for (const std::uint64_t byte : {std::uint64_t{352'800}, std::uint64_t{352'803}, ~std::uint64_t{0}})
    EXPECT_FALSE(engine->setPosition(h, byte)) << byte;
  EXPECT_EQ(engine->position(h), 4000u) << "a refused seek leaves the position";
}

TEST(Stream, ResampledPositionCountsTheFilesFrames) {
  auto engine = offlineEngine();
  const ChannelHandle h = engine->createStream(fixture("tone-48k-mono.ogg"));
  ASSERT_TRUE(engine->play(h, true));
  const std::vector<float> out = render(*engine, kRate);  // one second of output
  // The position follows the frames used from the file, not those put out: one second of output
  // moves it by 48,000 frames whatever kRate is.
  EXPECT_EQ(engine->position(h), 48000u * 4);
  ASSERT_TRUE(engine->setPosition(h, 96000u * 4));
  EXPECT_EQ(engine->position(h), 96000u * 4);
  // Mono plays on both sides, and there is sound.
  float peak = 0.0f;
  // Steps by two because left and right alternate in the output.
  for (std::size_t i = 0; i < out.size(); i += 2) {
    ASSERT_EQ(out[i], out[i + 1]);
    peak = std::max(peak, std::abs(out[i]));
  }
  EXPECT_NEAR(peak, 0.5f, 0.05f);
}

TEST(PlayTime, CountsAStreamAtItsOwnRateAndAModuleBySongTime) {
  auto engine = offlineEngine();
  const ChannelHandle stream = engine->createStream(fixture("tone-48k-mono.ogg"));
  // 24,000 frames at 48 kHz are 0.5 s; the seek works on a stream that was never played.
  ASSERT_TRUE(engine->setPosition(stream, 24000u * 4));
  PlayTime time = engine->playTime(stream);
  EXPECT_DOUBLE_EQ(time.length, 3.0);
  EXPECT_DOUBLE_EQ(time.position, 0.5) << "half a second of 48 kHz frames, whatever the output rate";

  const ChannelHandle module = engine->loadModule(kS3m);
  ASSERT_TRUE(engine->play(module, true));
  render(*engine, kRate);
  time = engine->playTime(module);
  EXPECT_GT(time.length, 10.0);
  EXPECT_NEAR(time.position, 1.0, 0.05) << "one second rendered";

  // A missing channel answers with negative times, which cannot be mistaken for a channel standing
  // at 0 s. 9999 stands for a handle that was never given out.
  for (const ChannelHandle bad : {kNoChannel, ChannelHandle{9999}}) {
    time = engine->playTime(bad);
    EXPECT_LT(time.length, 0.0);
    EXPECT_LT(time.position, 0.0);
  }
}

TEST(Stream, Mp3SeeksAndPlays) {
  auto engine = offlineEngine();
  const ChannelHandle h = engine->createStream(fixture("tone-44k.mp3"));
  ASSERT_NE(h, kNoChannel);
  ASSERT_TRUE(engine->setPosition(h, 44100u * 4));
  EXPECT_EQ(engine->position(h), 44100u * 4);
  // Must be false: a restart would rewind to 0 and lose the seek made before the first play.
  ASSERT_TRUE(engine->play(h, false));
  const std::vector<float> out = render(*engine, 4410);
  EXPECT_GT(*std::max_element(out.begin(), out.end()), 0.3f);
  // The seek's 44,100 frames plus the 4,410 rendered, so decoding after an MP3 seek still counts
  // exactly.
  EXPECT_EQ(engine->position(h), (44100u + 4410u) * 4);
}

TEST(Stream, PauseKeepsThePositionAndResumeGoesOnFromIt) {
  auto engine = offlineEngine();
  const ChannelHandle h = engine->createStream(fixture("tone-44k-stereo.wav"));
  ASSERT_TRUE(engine->play(h, true));
  render(*engine, 3000);
  ASSERT_TRUE(engine->pause(h));
  EXPECT_EQ(engine->isActive(h), kChannelPaused);
  EXPECT_FALSE(engine->pause(h)) << "pausing a paused channel";
  // The engine goes on giving output while the channel is paused: 5000 frames of pure zeros, none
  // of them taken from the file, so the position stays at 12,000 bytes.
  const std::vector<float> silent = render(*engine, 5000);
  EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](float s) { return s == 0.0f; }));
  EXPECT_EQ(engine->position(h), 3000u * 4);

  ASSERT_TRUE(engine->play(h, false));
  EXPECT_EQ(engine->isActive(h), kChannelPlaying);
  const std::vector<float> file = readWav(fixture("tone-44k-stereo.wav"));
  const std::vector<float> resumed = render(*engine, 100);
  // Frame 3000 starts at sample 6000. Equality from there shows that the pause neither dropped nor
  // repeated a frame and that resuming adds no fade.
  EXPECT_TRUE(std::equal(resumed.begin(), resumed.end(), file.begin() + 3000 * 2));
  EXPECT_EQ(engine->position(h), 3100u * 4);
}

TEST(Stream, StopKeepsThePositionAndPlayRestartsFromTheStart) {
  auto engine = offlineEngine();
  const ChannelHandle h = engine->createStream(fixture("tone-44k-stereo.wav"));
  ASSERT_TRUE(engine->play(h, true));
  render(*engine, 2000);
  // Stopping does not rewind; the position stays at 8,000 bytes until play is asked to restart,
  // which sets it to 0 before anything is rendered.
  ASSERT_TRUE(engine->stop(h));
  EXPECT_EQ(engine->isActive(h), kChannelStopped);
  EXPECT_FALSE(engine->pause(h)) << "pause never starts or holds a stopped channel";
  EXPECT_EQ(engine->position(h), 2000u * 4);
  ASSERT_TRUE(engine->play(h, true));
  EXPECT_EQ(engine->position(h), 0u);
}

TEST(Stream, TellsWhetherItHasSoundedSinceItsStart) {
  auto engine = offlineEngine();
  const ChannelHandle tone = engine->createStream(fixture("tone-44k-stereo.wav"));
  const ChannelHandle silence = engine->createStream(fixture("silence.wav"));
  EXPECT_FALSE(engine->producedSound(tone)) << "not played yet";
  ASSERT_TRUE(engine->play(tone, true));
  ASSERT_TRUE(engine->play(silence, true));
  // The fade-in's first samples are silent; the decoder's are not.
  ASSERT_TRUE(engine->setAttributes(tone, 0, 0, kKeepPan));
  // Long enough for silence.wav to run out, which leaves its channel stopped without a call to
  // stop.
  render(*engine, 44100);
  EXPECT_TRUE(engine->producedSound(tone));
  EXPECT_FALSE(engine->producedSound(silence)) << "played out to its end, all zeros";
  EXPECT_EQ(engine->isActive(silence), kChannelStopped);
  ASSERT_TRUE(engine->play(tone, true));
  // Checked before any rendering: the restart itself clears the answer, not the first silent block
  // after it.
  EXPECT_FALSE(engine->producedSound(tone)) << "a restart begins anew";
  EXPECT_FALSE(engine->producedSound(kNoChannel));
}

}  // namespace
}  // namespace larkspin::engine::testing
