// One whole frame of the player against the fakes: spectrum, glow, lights,
// scene composition, buttons, ticker, knobs and the hand-over of the frame
// (the fake platform copies the presented picture, about what a real
// presentation's upload into the window's buffer costs).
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

namespace larkspin {
namespace {

using testing::FakeAudioEngine;
using testing::FakePlatform;

// A spectrum with energy in every band, so every data-map path is taken.
std::array<float, kFftBins> busySpectrum() {
  std::array<float, kFftBins> bins{};
  for (size_t i = 1; i < bins.size(); ++i) bins[i] = 0.02f + 0.3f * static_cast<float>(std::fabs(std::sin(0.37 * static_cast<double>(i))));
  return bins;
}

void BM_CoverFrame(benchmark::State& state) {
  const std::filesystem::path music = std::filesystem::temp_directory_path() / "larkspin-frame-bench";
  std::filesystem::create_directories(music);
  std::ofstream(music / "A Rather Long Title For The Ticker.ogg") << "x";

  FakePlatform platform;
  FakeAudioEngine audio;
  audio.files["A Rather Long Title For The Ticker.ogg"] = {FakeAudioEngine::Kind::Stream, 1000000};
  audio.spectrum = busySpectrum();
  PakFormat pak;
  VirtualFileSystem files;
  files.registerFormat(pak);
  files.mountByExtension("data.pak", embeddedArchive());
  platform.openKeyboardLights();

  PlayerApp app(platform, audio, files, music.string());
  if (app.start().outcome != RunOutcome::Finished) {
    state.SkipWithError("the player did not start");
    return;
  }
  for (int i = 0; i < 400 && !(app.scene == Scene::Cover && app.fadeLevel == 255); ++i) platform.tick();
  platform.pointer = {platform.clientOrigin().x + 150, platform.clientOrigin().y + 210};  // over play

  for (auto _ : state) {
    platform.tick();
    platform.presents.clear();
    audio.log.clear();
  }
  state.SetItemsProcessed(state.iterations());
  std::filesystem::remove_all(music);
}
BENCHMARK(BM_CoverFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace larkspin
