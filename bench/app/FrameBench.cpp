// One whole frame of the player against the fakes: spectrum, glow, lights,
// scene composition, buttons, ticker, knobs and the hand-over of the frame
// (the fake platform copies the changed parts of the presented picture,
// about what a real presentation's upload into the window's buffer costs).
//
// BM_CoverFrame: loud music that changes every frame, with damage tracking.
// BM_CoverFrameFull: the same frames composed and presented whole (the
// reference the damage tracking is measured against).
// BM_CoverFrameCold: the damage-tracked frames, each after other work has
// emptied the caches, as a playing player's frame finds them 10 ms after
// the last one (the mixer, the X server and the sound server ran between).
// Both count the pixels and rectangles handed to the window system a frame.
// BM_StillFrame: the logo holding at full opacity: nothing on the screen
// changes (the cover always has something moving: the ticker's waves).
#include "app/PlayerApp.h"
#include "fakes/FakeAudioEngine.h"
#include "fakes/FakePlatform.h"
#include "platform/EmbeddedArchive.h"
#include "vfs/PakFormat.h"
#include "vfs/VirtualFileSystem.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace larkspin {
namespace {

using testing::FakeAudioEngine;
using testing::FakePlatform;

// Spectra with energy in every band whose shape moves from frame to frame,
// as music does, so that every data-map path is taken and the cover keeps
// changing.
std::array<float, kFftBins> busySpectrum(int frame) {
  std::array<float, kFftBins> bins{};
  const double beat = 0.5 + 0.5 * std::sin(0.9 * frame);
  for (size_t i = 1; i < bins.size(); ++i) {
    bins[i] = static_cast<float>(0.02 + 0.3 * beat * std::fabs(std::sin(0.37 * static_cast<double>(i) + 0.21 * frame)));
  }
  return bins;
}

class PlayerRig {
 public:
  enum class Start { Cover, LogoHold };
  PlayerRig(bool full, Start start) {
    std::filesystem::create_directories(music_);
    std::ofstream(music_ / "A Rather Long Title For The Ticker.ogg") << "x";
    audio_.files["A Rather Long Title For The Ticker.ogg"] = {FakeAudioEngine::Kind::Stream, 1000000};
    files_.registerFormat(pak_);
    files_.mountByExtension("data.pak", embeddedArchive());
    platform_.openKeyboardLights();
    platform_.keepPresentHistory = false;
    app_ = std::make_unique<PlayerApp>(platform_, audio_, files_, music_.string());
    ok_ = app_->start().outcome == RunOutcome::Finished;
    app_->fullRecomposition = full;
    if (start == Start::LogoHold) {
      for (int i = 0; ok_ && i < 40; ++i) tick();  // faded in; the hold lasts 200 frames
    } else {
      for (int i = 0; ok_ && i < 400 && !(app_->scene == Scene::Cover && app_->fadeLevel == 255); ++i) tick();
    }
  }
  ~PlayerRig() {
    app_.reset();
    std::filesystem::remove_all(music_);
  }
  PlayerRig(const PlayerRig&) = delete;
  PlayerRig& operator=(const PlayerRig&) = delete;

  [[nodiscard]] bool ok() const { return ok_; }
  PlayerApp& app() { return *app_; }
  FakePlatform& platform() { return platform_; }
  FakeAudioEngine& audio() { return audio_; }
  void tick() {
    platform_.tick();
    audio_.log.clear();
  }

 private:
  std::filesystem::path music_ = std::filesystem::temp_directory_path() /
                                 ("larkspin-frame-bench-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
  FakePlatform platform_;
  FakeAudioEngine audio_;
  PakFormat pak_;
  VirtualFileSystem files_;
  std::unique_ptr<PlayerApp> app_;
  bool ok_ = false;
};

// Reads and writes a buffer larger than this processor's caches, so the
// next frame starts with none of its data in them.
void emptyCaches() {
  static std::vector<uint64_t> sweep(64u << 20 >> 3);
  for (uint64_t& word : sweep) word += 1;
  benchmark::DoNotOptimize(sweep.data());
  benchmark::ClobberMemory();
}

void loudFrames(benchmark::State& state, bool full, bool cold = false) {
  PlayerRig rig(full, PlayerRig::Start::Cover);
  if (!rig.ok()) {
    state.SkipWithError("the player did not start");
    return;
  }
  rig.platform().pointer = {rig.platform().clientOrigin().x + 150, rig.platform().clientOrigin().y + 210};  // over play
  std::vector<std::array<float, kFftBins>> spectra;
  for (int i = 0; i < 64; ++i) spectra.push_back(busySpectrum(i));
  size_t frame = 0;
  double pixels = 0;
  double rects = 0;
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      emptyCaches();
      state.ResumeTiming();
    }
    rig.audio().spectrum = spectra[frame++ % spectra.size()];
    rig.tick();
    // What the window system is handed: the changed rectangles' area.
    const FakePlatform::Presented& shown = rig.platform().presents.back();
    if (!shown.partial) {
      pixels += static_cast<double>(shown.width) * shown.height;
      rects += 1;
      continue;
    }
    for (const PixelRect& r : shown.changed) pixels += static_cast<double>(r.width()) * r.height();
    rects += static_cast<double>(shown.changed.size());
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["px/frame"] = benchmark::Counter(pixels, benchmark::Counter::kAvgIterations);
  state.counters["rects/frame"] = benchmark::Counter(rects, benchmark::Counter::kAvgIterations);
}

void BM_CoverFrame(benchmark::State& state) { loudFrames(state, false); }
void BM_CoverFrameFull(benchmark::State& state) { loudFrames(state, true); }
void BM_CoverFrameCold(benchmark::State& state) { loudFrames(state, false, true); }

void BM_StillFrame(benchmark::State& state) {
  PlayerRig rig(false, PlayerRig::Start::LogoHold);
  if (!rig.ok()) {
    state.SkipWithError("the player did not start");
    return;
  }
  rig.audio().spectrum = busySpectrum(0);  // the music plays on; the logo does not show it
  rig.platform().keepPresentHistory = true;
  const size_t presents = rig.platform().presents.size();
  for (auto _ : state) rig.platform().tick();
  if (rig.platform().presents.size() != presents) state.SkipWithError("the still logo was presented again");
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_CoverFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CoverFrameFull)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CoverFrameCold)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_StillFrame)->Unit(benchmark::kMicrosecond)->Iterations(150);

}  // namespace
}  // namespace larkspin
