// CPU time per second of output: the engine's whole render path next to
// the decoders' own cost. Each iteration renders one second (44,100
// frames), so the time per iteration is the cost of one second of sound.
#include <benchmark/benchmark.h>
#include <libopenmpt/libopenmpt.hpp>
#include <sndfile.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ModuleSource.h"
#include "engine/SoundEngine.h"

namespace {

using larkspin::ChannelHandle;
using larkspin::engine::SoundEngine;

constexpr std::uint32_t kRate = 44100;
// Frames per read in the decoder-only benchmarks. A second is not a whole number of blocks: 86
// reads of 512 give 44,032 frames, and the last read asks for the remaining 68.
constexpr std::size_t kBlock = 512;
const std::string kModule = "/usr/share/games/frozen-bubble/snd/frozen-mainzik-2p.xm";
const std::string kOgg = "/usr/share/games/frozen-bubble/snd/frozen-mainzik-1p.ogg";  // 44.1 kHz stereo
const std::string kResampledOgg = std::string(LARKSPIN_ENGINE_FIXTURES) + "/tone-48k-mono.ogg";

// Opening the file and starting playback stay outside the timed loop, so only rendering is
// measured. A file that cannot be opened skips the benchmark with an error.
void engineSecond(benchmark::State& state, const std::string& path, bool module) {
  auto engine = SoundEngine::offline();
  engine->init(1, kRate);
  const ChannelHandle h = module ? engine->loadModule(path) : engine->createStream(path);
  if (h == larkspin::kNoChannel) return state.SkipWithError(("cannot open " + path).c_str());
  engine->play(h, true);
  // Interleaved stereo: 88,200 floats hold the 44,100 frames of one iteration.
  std::vector<float> second(kRate * 2);
  for (auto _ : state) {
    // A track that ended during an earlier iteration is started again, so that later iterations
    // still pay for decoding and not for silence.
    if (engine->isActive(h) != larkspin::kChannelPlaying) engine->play(h, true);
    engine->renderFrames(second);
    benchmark::DoNotOptimize(second.data());
  }
}

void BM_EngineModule(benchmark::State& state) { engineSecond(state, kModule, true); }
void BM_EngineOggStream(benchmark::State& state) { engineSecond(state, kOgg, false); }
void BM_EngineOggStreamResampled48kMono(benchmark::State& state) { engineSecond(state, kResampledOgg, false); }

void BM_LibopenmptAlone(benchmark::State& state) {
  std::ifstream in(kModule, std::ios::binary);
  std::ostringstream log;
  // Takes the engine's own end-of-song setting, so both module benchmarks treat the end alike.
  openmpt::module module(in, log, {{"play.at_end", larkspin::engine::kModuleAtEnd}});
  std::vector<float> block(kBlock * 2);
  for (auto _ : state) {
    for (std::size_t done = 0; done < kRate;) {
      const std::size_t n = module.read_interleaved_stereo(kRate, std::min(kBlock, kRate - done), block.data());
      // Zero frames means the song has ended: rewind and read on, with done unchanged, until the
      // second is full.
      if (n == 0) module.set_position_seconds(0.0);
      done += n;
    }
    benchmark::DoNotOptimize(block.data());
  }
}

void BM_LibsndfileOggAlone(benchmark::State& state) {
  // libsndfile wants the format field zero when it opens a file for reading.
  SF_INFO info{};
  SNDFILE* file = sf_open(kOgg.c_str(), SFM_READ, &info);
  if (!file) return state.SkipWithError("cannot open the Ogg file");
  // sf_readf_float counts frames, so each one needs room for a sample per channel.
  std::vector<float> block(kBlock * static_cast<std::size_t>(info.channels));
  for (auto _ : state) {
    for (std::size_t done = 0; done < kRate;) {
      const sf_count_t n = sf_readf_float(file, block.data(), static_cast<sf_count_t>(std::min(kBlock, kRate - done)));
      if (n <= 0) sf_seek(file, 0, SEEK_SET);
      // A negative count would wrap to a huge size_t and end the second early, so it counts as
      // zero.
      done += static_cast<std::size_t>(std::max<sf_count_t>(n, 0));
    }
    benchmark::DoNotOptimize(block.data());
  }
  sf_close(file);
}

// The GUI thread's share: one spectrum request per 10 ms frame.
void BM_FftData(benchmark::State& state) {
  auto engine = SoundEngine::offline();
  engine->init(1, kRate);
  const ChannelHandle h = engine->loadModule(kModule);
  engine->play(h, true);
  // Half a second of stereo (22,050 frames), rendered once so that the spectrum has played sound
  // behind it.
  std::vector<float> warm(kRate);
  engine->renderFrames(warm);
  std::array<float, larkspin::kFftBins> bins{};
  for (auto _ : state) benchmark::DoNotOptimize(engine->fftData(h, bins));
}

// Each engine benchmark is followed by its bare decoder, so the difference between neighbours
// shows what the engine adds.
BENCHMARK(BM_EngineModule)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibopenmptAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineOggStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibsndfileOggAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineOggStreamResampled48kMono)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FftData)->Unit(benchmark::kMicrosecond);

}  // namespace
