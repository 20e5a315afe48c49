// The visuals' per-frame work: composing a cover frame, the spectrum
// analysis and the title ticker.
#include "gfx/BitmapFont.h"
#include "gfx/Surface.h"
#include "visuals/ComposeScene.h"
#include "visuals/GlowChannels.h"
#include "visuals/SpectrumBands.h"
#include "visuals/TitleTicker.h"

#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

namespace larkspin {
namespace {

constexpr int32_t kWidth = 430;
constexpr int32_t kHeight = 248;
constexpr size_t kPixels = static_cast<size_t>(kWidth) * kHeight;

// A music-like spectrum: magnitudes falling with frequency, with noise.
std::array<float, kFftBins> spectrum(uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> noise(0.5f, 1.5f);
  std::array<float, kFftBins> bins{};
  for (size_t i = 1; i < kFftBins; ++i) bins[i] = noise(random) * 0.2f / static_cast<float>(i);
  return bins;
}

// A data map like the skin's: a third of the pixels follow no band, the rest
// bands 1..8 with thresholds 1..255; one pixel in five carries glow bits,
// alone or in pairs.
std::vector<uint32_t> dataMap(uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint32_t> map(kPixels);
  for (uint32_t& d : map) {
    const uint32_t band = random() % 3 == 0 ? 0 : 1 + random() % 8;
    const uint32_t threshold = band == 0 ? 0 : 1 + random() % 255;
    uint32_t glow = 0;
    if (random() % 5 == 0) glow |= 0x800u << (random() % 4);
    if (random() % 10 == 0) glow |= 0x800u << (random() % 4);
    d = (band << 20) | glow | threshold;
  }
  return map;
}

std::vector<uint32_t> picture(uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint32_t> pixels(kPixels);
  for (uint32_t& p : pixels) p = random() | 0xFF000000u;
  return pixels;
}

// Bands and glow channels after some frames of music, every channel lit.
struct Lit {
  Lit() {
    for (uint32_t frame = 0; frame < 30; ++frame) {
      bands.analyse(spectrum(frame));
      glow.updateGlow(bands);
    }
    std::array<float, kFftBins> beat{};
    beat.fill(0.05f);
    bands.analyse(beat);
    glow.updateGlow(bands);
  }
  SpectrumBands bands;
  GlowChannels glow;
};

void BM_ComposeScene(benchmark::State& state) {
  const Lit lit;
  const auto base = picture(1), over = picture(2), data = dataMap(3);
  std::vector<uint32_t> backBuffer(kPixels);
  for (auto _ : state) {
    composeScene(lit.bands, lit.glow, base, over, data, backBuffer, kPixels);
    benchmark::DoNotOptimize(backBuffer.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPixels));
}
BENCHMARK(BM_ComposeScene);

// The plain loop alone, to hold the SSE2 path against.
void BM_ComposePixelsScalar(benchmark::State& state) {
  const Lit lit;
  const auto base = picture(1), over = picture(2), data = dataMap(3);
  std::vector<uint32_t> backBuffer(kPixels);
  const auto gates = visuals_detail::coverGates(lit.bands, lit.glow);
  for (auto _ : state) {
    visuals_detail::composePixelsScalar(gates, base.data(), over.data(), data.data(), backBuffer.data(), kPixels);
    benchmark::DoNotOptimize(backBuffer.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPixels));
}
BENCHMARK(BM_ComposePixelsScalar);

void BM_ComposeLogo(benchmark::State& state) {
  const Lit lit;
  const auto base = picture(1);
  std::vector<uint32_t> backBuffer(kPixels);
  for (auto _ : state) {
    composeScene(lit.bands, lit.glow, base, {}, {}, backBuffer, kPixels);
    benchmark::DoNotOptimize(backBuffer.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ComposeLogo);

void BM_AnalyseSpectrum(benchmark::State& state) {
  std::array<std::array<float, kFftBins>, 8> frames{};
  for (uint32_t i = 0; i < frames.size(); ++i) frames[i] = spectrum(i);
  SpectrumBands bands;
  GlowChannels glow;
  size_t frame = 0;
  for (auto _ : state) {
    bands.analyse(frames[frame++ & 7]);
    glow.updateGlow(bands);
    benchmark::DoNotOptimize(glow.glowColour().data());
  }
}
BENCHMARK(BM_AnalyseSpectrum);

// A 20-character title on a font of the skin's proportions (glyphs 10..24
// pixels wide, 24 high) over a random sheet, scrolling.
void BM_UpdateTicker(benchmark::State& state) {
  Surface sheet;
  if (!sheet.makeBackBuffer(512, 168)) state.SkipWithError("no sheet");
  std::mt19937 random(5);
  for (uint32_t& p : sheet.pixels()) p = random();
  std::vector<std::byte> table(kGlyphTableSize);
  for (size_t code = 32; code < 256; ++code) {
    const auto index = static_cast<uint32_t>(code - 32);
    const std::array<uint32_t, 4> fields = {(index % 32) * 16, (index / 32) * 24, 10 + index % 15, 24};
    for (size_t f = 0; f < 4; ++f) table[kGlyphRecordsOffset + code * 16 + f * 4] = std::byte(fields[f] & 0xFF);
  }
  BitmapFont font;
  if (!font.loadGlyphTable(table)) state.SkipWithError("glyph table refused");
  font.setSheet(&sheet);
  Surface backBuffer;
  if (!backBuffer.makeBackBuffer(kWidth, kHeight)) state.SkipWithError("no back buffer");
  TitleTicker ticker;
  ticker.setTitle("Larkspin Disk Track1");
  for (int i = 0; i < 300; ++i) ticker.updateTicker(font, false, backBuffer.pixels(), kWidth, kHeight);
  for (auto _ : state) {
    ticker.updateTicker(font, false, backBuffer.pixels(), kWidth, kHeight);
    benchmark::DoNotOptimize(backBuffer.pixels().data());
  }
}
BENCHMARK(BM_UpdateTicker);

}  // namespace
}  // namespace larkspin
