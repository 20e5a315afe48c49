// From start to the first frame on the screen, against the fakes: the skin
// read from the embedded archive, the music folder scanned, the first track
// loaded and the first frame composed and presented. The folder has 5
// tracks, or 3,000 in nested folders (30 folders of 10 folders of 10
// tracks), where the scan may be the cost. A real window and sound device
// add their own set-up on top.
#include "app/PlayerApp.h"
#include "fakes/FakeAudioEngine.h"
#include "fakes/FakePlatform.h"
#include "platform/EmbeddedArchive.h"
#include "vfs/PakFormat.h"
#include "vfs/VirtualFileSystem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace larkspin {
namespace {

using testing::FakeAudioEngine;
using testing::FakePlatform;

// A folder of `count` one-byte tracks, removed again at the end.
class MusicFolder {
 public:
  explicit MusicFolder(int count) {
    for (int i = 0; i < count; ++i) {
      char name[64];
      if (count <= 10) {
        std::snprintf(name, sizeof name, "%02d track.xm", i);
      } else {
        std::snprintf(name, sizeof name, "disc %02d/side %d/%02d track.xm", i / 100, (i / 10) % 10, i % 10);
      }
      const std::filesystem::path file = root_ / name;
      std::filesystem::create_directories(file.parent_path());
      std::ofstream(file) << "x";
      relativePaths_.emplace_back(name);
    }
  }
  ~MusicFolder() { std::filesystem::remove_all(root_); }
  MusicFolder(const MusicFolder&) = delete;
  MusicFolder& operator=(const MusicFolder&) = delete;

  [[nodiscard]] const std::filesystem::path& root() const { return root_; }
  [[nodiscard]] const std::vector<std::string>& relativePaths() const { return relativePaths_; }

 private:
  std::filesystem::path root_ = std::filesystem::temp_directory_path() /
                                ("larkspin-startup-bench-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
  std::vector<std::string> relativePaths_;
};

// One start of the player: everything it owns, so that its end can be left
// out of the time.
struct StartedPlayer {
  FakePlatform platform;
  FakeAudioEngine audio;
  VirtualFileSystem files;
  std::unique_ptr<PlayerApp> app;
};

void BM_StartToFirstFrame(benchmark::State& state) {
  const MusicFolder music(static_cast<int>(state.range(0)));
  PakFormat pak;
  for (auto _ : state) {
    auto run = std::make_unique<StartedPlayer>();
    run->platform.keepPresentHistory = false;
    for (const std::string& path : music.relativePaths()) {
      run->audio.files[path] = {FakeAudioEngine::Kind::Module, 1000000};
    }
    run->files.registerFormat(pak);
    run->files.mountByExtension("data.pak", embeddedArchive());
    run->platform.openKeyboardLights();
    run->app = std::make_unique<PlayerApp>(run->platform, run->audio, run->files, music.root().string());
    if (run->app->start().outcome != RunOutcome::Finished) {
      state.SkipWithError("the player did not start");
      return;
    }
    run->platform.tick();
    if (run->platform.presents.empty()) {
      state.SkipWithError("no frame was presented");
      return;
    }
    state.PauseTiming();  // the player's end is not part of its start
    run.reset();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_StartToFirstFrame)->Arg(5)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace larkspin
