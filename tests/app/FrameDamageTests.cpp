// The frame pipeline's damage tracking against full recomposition: two
// players fed the same real music, the same pointer and the same clicks,
// one composing only what changed and presenting only that, the other
// composing and presenting everything. What their windows show must be the
// same, byte for byte, after every frame.
#include "AppHarness.h"

#include "engine/SoundEngine.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace larkspin::testing {
namespace {

const std::string kModule = "/usr/share/games/gl-117/music/dark.s3m";

// The spectrum of a real module, frame by frame, from the engine's offline
// rendering: 441 samples (10 ms) between frames.
class ModuleSpectra {
 public:
  ModuleSpectra() : engine_(engine::SoundEngine::offline()) {
    if (!engine_->init(1, 44100)) {
      problem_ = "the offline engine did not start";
      return;
    }
    channel_ = engine_->loadModule(kModule);
    if (channel_ == kNoChannel) problem_ = "the engine could not load " + kModule + " (package gl-117-data)";
    else if (!engine_->play(channel_, true)) problem_ = "the engine could not play " + kModule;
  }
  // Empty when the spectra come from the module.
  [[nodiscard]] const std::string& problem() const { return problem_; }
  std::array<float, kFftBins> next() {
    std::vector<float> block(441 * 2);
    engine_->renderFrames(block);
    std::array<float, kFftBins> bins{};
    (void)engine_->fftData(channel_, bins);
    return bins;
  }

 private:
  std::unique_ptr<engine::SoundEngine> engine_;
  ChannelHandle channel_ = kNoChannel;
  std::string problem_;
};

// One player with its fakes.
struct Rig : AppTest {
  void TestBody() override {}
  explicit Rig(bool full) {
    addTrack("01 one.xm", {Kind::Module, 40});
    addTrack("02 a second title.xm", {Kind::Module, 40});
    startApp();
    app->fullRecomposition = full;
  }
  void frame(const std::array<float, kFftBins>& bins, uint64_t position) {
    audio.spectrum = bins;
    audio.setPositionOf(app->channel, position);
    platform.tick();
  }
  using AppTest::app;
  using AppTest::click;
  using AppTest::platform;
  using AppTest::pointAt;
  using AppTest::pointOn;
  using AppTest::press;
  using AppTest::release;
};

class FrameDamage : public ::testing::Test {
 protected:
  // Without the module's spectra both rigs would show still bands, and
  // their agreement would prove little.
  void SetUp() override { ASSERT_EQ(spectra.problem(), ""); }

  // Runs frames on both players and compares their windows after each.
  void run(int frames, const char* phase) {
    for (int i = 0; i < frames; ++i) {
      const auto bins = spectra.next();
      const uint64_t position = static_cast<uint64_t>(frame_ / 25) % 40;
      tracked.frame(bins, position);
      full.frame(bins, position);
      ++frame_;
      compare(phase);
      if (HasFailure()) return;
    }
  }

  void compare(const char* phase) {
    ASSERT_FALSE(full.platform.presents.empty());
    ASSERT_FALSE(tracked.platform.presents.empty());
    const auto& shown = tracked.platform.presents.back();
    const auto& reference = full.platform.presents.back();
    for (const auto* present : {&shown, &reference}) {
      ASSERT_EQ(present->width, 430) << phase << ", frame " << frame_;
      ASSERT_EQ(present->height, 248) << phase << ", frame " << frame_;
      ASSERT_EQ(present->pixels.size(), size_t{430 * 248}) << phase << ", frame " << frame_;
    }
    // The reference is only one if it really is composed and presented whole.
    ASSERT_EQ(presentedArea(reference), 430 * 248)
        << phase << ", frame " << frame_ << ": the full recomposition presented a part of the window";
    ASSERT_EQ(shown.opacity, reference.opacity) << phase << ", frame " << frame_;
    const auto differ = std::mismatch(shown.pixels.begin(), shown.pixels.end(), reference.pixels.begin());
    if (differ.first != shown.pixels.end()) {
      const auto at = differ.first - shown.pixels.begin();
      FAIL() << phase << ", frame " << frame_ << ": pixel (" << at % 430 << ", " << at / 430 << ") shows " << std::hex
             << *differ.first << ", full recomposition " << *differ.second;
    }
  }

  // The pixels of the window a present covers: all of them for a whole
  // one, the union of the changed rectangles for a partial one.
  static int64_t presentedArea(const FakePlatform::Presented& present) {
    if (!present.partial) return int64_t{present.width} * present.height;
    std::vector<bool> covered(static_cast<size_t>(present.width) * static_cast<size_t>(present.height));
    for (const PixelRect& rect : present.changed) {
      const PixelRect r = intersection(rect, {0, 0, present.width, present.height});
      for (int32_t y = r.top; y < r.bottom; ++y) {
        for (int32_t x = r.left; x < r.right; ++x) covered[static_cast<size_t>(y * present.width + x)] = true;
      }
    }
    return std::count(covered.begin(), covered.end(), true);
  }

  template <class F>
  void both(F&& f) {
    f(tracked);
    f(full);
  }

  ModuleSpectra spectra;
  Rig tracked{false};
  Rig full{true};
  int frame_ = 0;
};

TEST_F(FrameDamage, WhatTheWindowShowsEqualsAFullRecompositionEveryFrame) {
  run(280, "logo: fade in, hold, fade out");
  run(120, "cover fading in, music playing");
  ASSERT_EQ(tracked.app->scene, Scene::Cover);
  both([](Rig& r) { r.pointAt(r.pointOn(1)); });
  run(20, "hovering over play");
  both([](Rig& r) { r.pointAt({330, 30}); });
  run(30, "the glow fading");
  both([](Rig& r) { r.press(r.pointOn(4)); });
  run(10, "holding next");
  both([](Rig& r) { r.release(r.pointOn(4)); });
  run(60, "the ticker changing titles");
  both([](Rig& r) { r.press({100, 173}); });  // the position slider's strip
  both([](Rig& r) { r.pointAt({140, 200}); });
  run(10, "dragging the position knob");
  both([](Rig& r) { r.release({140, 200}); });
  run(10, "after the seek");
  both([](Rig& r) { r.app->runCommand(PlayerCommand::Maximise); });
  run(80, "fading to the credits");
  ASSERT_EQ(tracked.app->scene, Scene::Postcover);
  run(150, "the credits scrolling");
  both([](Rig& r) { r.click({60, 200}); });
  run(80, "back to the cover");
  ASSERT_EQ(tracked.app->scene, Scene::Cover);
}

TEST_F(FrameDamage, OnlyWhatChangedIsPresentedAndAStillFrameNotAtAll) {
  run(450, "to the cover");
  const size_t presentsBefore = tracked.platform.presents.size();
  run(1, "one more frame");
  ASSERT_EQ(tracked.platform.presents.size(), presentsBefore + 1);
  const auto& last = tracked.platform.presents.back();
  ASSERT_TRUE(last.partial);
  int64_t changed = 0;
  for (const PixelRect& r : last.changed) changed += static_cast<int64_t>(r.width()) * r.height();
  EXPECT_GT(changed, 0);
  EXPECT_LT(changed, 430 * 248 / 2) << "a frame of music changes a part of the window, not all of it";

  // Silence on a still window (the ticker held, no pointer): nothing to show.
  const std::array<float, kFftBins> silence{};
  both([&](Rig& r) {
    r.app->ticker.setTickerHoldFrames(1000);
    for (int i = 0; i < 120; ++i) r.frame(silence, 0);  // the glow and bands decay
  });
  const size_t stillBefore = tracked.platform.presents.size();
  tracked.frame(silence, 0);
  full.frame(silence, 0);
  compare("still");
  EXPECT_EQ(tracked.platform.presents.size(), stillBefore) << "a frame in which nothing changed is not presented";
}

}  // namespace
}  // namespace larkspin::testing
