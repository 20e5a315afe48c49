// larkspin-kit's frames are the player's frames: the kit's offline player
// against the PlayerApp over the test fakes, and how the cover answers to
// silence and to loud sound.
#include "frames/OfflinePlayer.h"

#include "app/AppHarness.h"
#include "engine/WavWriter.h"

#include <array>
#include <cmath>
#include <random>

namespace larkspin::testing {
namespace {

using kit::OfflinePlayer;
using kit::StartScene;

// A module of the demo folder (Debian's gl-117-data) that is lively from its
// first bar.
const std::string kModule = "/usr/share/games/gl-117/music/stars.s3m";

[[nodiscard]] size_t pixelsThatDiffer(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  size_t count = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) count += a[i] != b[i] ? 1 : 0;
  return count;
}

[[nodiscard]] std::unique_ptr<OfflinePlayer> openKit(const std::string& file, StartScene scene) {
  std::string problem;
  std::unique_ptr<OfflinePlayer> player = OfflinePlayer::open({file, scene, {}, {}}, problem);
  EXPECT_TRUE(player) << problem;
  return player;
}

// The same PlayerApp over the fakes, fed frame by frame the spectrum and the
// position that the kit's engine gave its own frame, presents exactly the
// kit's pictures.
class KitAgainstPlayer : public AppTest, public ::testing::WithParamInterface<StartScene> {};

TEST_P(KitAgainstPlayer, TheKitsFramesAreWhatThePlayerDrawsForTheSameSound) {
  const std::unique_ptr<OfflinePlayer> kit = openKit(kModule, GetParam());
  ASSERT_TRUE(kit);
  engine::SoundEngine& engine = kit->engine();
  const ChannelHandle heard = kit->app().channel;
  audio.files[kModule] = {Kind::Module, engine.moduleLength(heard)};
  startApp();  // an empty folder: nothing plays yet
  ASSERT_TRUE(kit::playOnly(*app, audio, kModule));
  kit::showScene(*app, GetParam());

  size_t changes = 0;
  std::vector<uint32_t> previous = kit->picture().pixels;
  for (int frame = 0; frame < 300; ++frame) {
    kit->advance();
    std::array<float, kFftBins> spectrum{};
    ASSERT_EQ(engine.fftData(heard, spectrum), static_cast<int32_t>(kFftBins));
    audio.spectrum = spectrum;
    audio.setPositionOf(app->channel, engine.position(heard));
    platform.tick();
    ASSERT_EQ(platform.presents.back().opacity, 255);
    ASSERT_EQ(platform.presents.back().pixels, kit->picture().pixels) << "frame " << frame;
    changes += pixelsThatDiffer(previous, kit->picture().pixels);
    previous = kit->picture().pixels;
  }
  EXPECT_GT(changes, 100000u) << "the frames move with the music";
}

INSTANTIATE_TEST_SUITE_P(BothScenes, KitAgainstPlayer, ::testing::Values(StartScene::Cover, StartScene::Closing),
                         [](const ::testing::TestParamInfo<StartScene>& scene) {
                           return scene.param == StartScene::Cover ? "Cover" : "Closing";
                         });

// Two streams of the same length and name: one silent, one with bursts of
// loud noise in its first seconds. Their length (two minutes) keeps the
// position knob still over the frames looked at (the first 1.4 seconds).
class SilenceAndNoise : public ::testing::Test {
 protected:
  static constexpr uint32_t kRate = 8000;
  static constexpr uint32_t kSeconds = 120;

  void SetUp() override {
    folders.folder("silent");
    folders.folder("loud");
    writeStream(silent(), [](uint32_t) { return 0.0f; });
    std::mt19937 noise(7);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    // 150 ms of full-scale noise every 300 ms, for five seconds.
    writeStream(loud(), [&](uint32_t frame) {
      const bool on = frame < 5 * kRate && frame % (kRate * 3 / 10) < kRate * 3 / 20;
      return on ? sample(noise) : 0.0f;
    });
  }

  void writeStream(const std::string& path, const std::function<float(uint32_t)>& sampleAt) const {
    const std::unique_ptr<engine::WavWriter> wav = engine::WavWriter::create(path, kRate);
    ASSERT_TRUE(wav);
    std::vector<float> frames(2 * kRate);
    for (uint32_t second = 0; second < kSeconds; ++second) {
      for (uint32_t i = 0; i < kRate; ++i) frames[2 * i] = frames[2 * i + 1] = sampleAt(second * kRate + i);
      ASSERT_TRUE(wav->write(frames));
    }
    ASSERT_TRUE(wav->finish());
  }

  [[nodiscard]] std::string silent() const { return (folders.root() / "silent/passage.wav").string(); }
  [[nodiscard]] std::string loud() const { return (folders.root() / "loud/passage.wav").string(); }

  TempTree folders;
};

TEST_F(SilenceAndNoise, SilenceLeavesTheCoverStillWhileALoudPassageSwitchesThousandsOfPixels) {
  const std::unique_ptr<OfflinePlayer> quiet = openKit(silent(), StartScene::Cover);
  const std::unique_ptr<OfflinePlayer> noisy = openKit(loud(), StartScene::Cover);
  ASSERT_TRUE(quiet && noisy);
  // Past the title's fade-in (frame 30) the ticker holds still until its
  // 200 frames of hold have run; in silence nothing else may move.
  for (int frame = 0; frame < 40; ++frame) {
    quiet->advance();
    noisy->advance();
  }
  const std::vector<uint32_t> still = quiet->picture().pixels;
  size_t fewestSwitched = SIZE_MAX;
  size_t mostSwitched = 0;
  for (int frame = 40; frame < 140; ++frame) {
    quiet->advance();
    noisy->advance();
    ASSERT_EQ(pixelsThatDiffer(quiet->picture().pixels, still), 0u) << "silent frame " << frame;
    const size_t switched = pixelsThatDiffer(noisy->picture().pixels, still);
    fewestSwitched = std::min(fewestSwitched, switched);
    mostSwitched = std::max(mostSwitched, switched);
  }
  // Measured: 5,418 to 18,303 of the 106,640 pixels.
  EXPECT_GT(mostSwitched, 10000u);
  EXPECT_GT(fewestSwitched, 2000u) << "the cover keeps reacting between the bursts";
}

}  // namespace
}  // namespace larkspin::testing
