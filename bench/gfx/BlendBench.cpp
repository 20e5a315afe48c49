// The blending of one cover-scene frame, and the blend alone per pixel.
#include "gfx/BitmapFont.h"
#include "gfx/BlendRow.h"
#include "gfx/Blit.h"
#include "gfx/SkinCanvas.h"

#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <string_view>
#include <tuple>
#include <vector>

namespace larkspin {
namespace {

// Random pixels whose alpha is never 0, so every pixel goes through the
// arithmetic (the worst case: real button art has transparent runs).
void fillRandom(std::span<uint32_t> pixels, uint32_t seed) {
  std::mt19937 random(seed);
  for (uint32_t& p : pixels) p = random() | 0x01000000u;
}

Surface randomSurface(int32_t width, int32_t height, uint32_t seed) {
  Surface surface;
  if (surface.makeBackBuffer(width, height)) fillRandom(surface.pixels(), seed);
  return surface;
}

// The skin's buttons: image size (two stacked pictures) and position.
struct ButtonLayout {
  int32_t width, imageHeight, x, y;
};
constexpr std::array<ButtonLayout, 11> kButtons = {{
    {58, 116, 121, 181}, {34, 68, 163, 172}, {34, 68, 183, 152}, {34, 68, 95, 178},
    {34, 68, 69, 178},   {117, 12, 56, 171}, {68, 12, 129, 132}, {10, 36, 119, 19},
    {10, 36, 129, 19},   {10, 36, 139, 19},  {74, 164, 162, 44},
}};

// One frame's blending: every button's normal picture at full glow, both
// knobs, and a line of 20 glyphs 24 pixels high, into a 430 x 248 back buffer.
void BM_FrameBlending(benchmark::State& state) {
  Surface backBuffer = randomSurface(430, 248, 1);
  std::vector<Surface> buttons;
  for (const ButtonLayout& b : kButtons) buttons.push_back(randomSurface(b.width, b.imageHeight, 2));
  const Surface slider = randomSurface(16, 11, 3), volume = randomSurface(16, 11, 4);
  const Surface sheet = randomSurface(512, 168, 5);

  std::vector<std::byte> table(kGlyphTableSize);
  for (size_t code = 32; code < 256; ++code) {
    const auto offset = kGlyphRecordsOffset + code * 16;
    const auto index = static_cast<uint8_t>(code - 32);
    const uint8_t fields[4] = {static_cast<uint8_t>((index % 32) * 16), static_cast<uint8_t>((index / 32) * 24),
                               static_cast<uint8_t>(10 + index % 15), 24};
    for (size_t f = 0; f < 4; ++f) table[offset + f * 4] = std::byte{fields[f]};
  }
  BitmapFont font;
  if (!font.loadGlyphTable(table)) state.SkipWithError("glyph table refused");
  font.setSheet(&sheet);
  const char line[] = "Larkspin - Track 01 ";

  int64_t pixels = 0;
  for (auto _ : state) {
    pixels = 0;
    for (size_t i = 0; i < kButtons.size(); ++i) {
      BlitRequest request = blitRequest(backBuffer, buttons[i]);
      request.destinationX = kButtons[i].x;
      request.destinationY = kButtons[i].y;
      request.width = kButtons[i].width;
      request.height = kButtons[i].imageHeight / 2;
      blendBlit(request);
      pixels += request.width * request.height;
    }
    for (const auto& [knob, x, y] : {std::tuple{&slider, 100, 169}, std::tuple{&volume, 150, 129}}) {
      BlitRequest request = blitRequest(backBuffer, *knob);
      request.alpha = 255;
      request.destinationX = x;
      request.destinationY = y;
      request.width = 16;
      request.height = 11;
      blendBlit(request);
      pixels += 16 * 11;
    }
    int32_t x = 40;
    for (char c : std::string_view(line)) {
      const int32_t width = font.drawGlyph(backBuffer, x, 144, c, 200);
      pixels += int64_t{width} * 24;
      x += width - 7;
    }
    benchmark::DoNotOptimize(backBuffer.pixels().data());
    benchmark::ClobberMemory();
  }
  state.counters["pixels"] = static_cast<double>(pixels);
  state.SetItemsProcessed(state.iterations() * pixels);
}
BENCHMARK(BM_FrameBlending);

// A whole 430 x 248 picture over the back buffer; items are pixels.
void BM_BlendPerPixel(benchmark::State& state) {
  Surface backBuffer = randomSurface(430, 248, 6);
  const Surface source = randomSurface(430, 248, 7);
  BlitRequest request = blitRequest(backBuffer, source);
  request.alpha = 200;
  request.width = 430;
  request.height = 248;
  for (auto _ : state) {
    blendBlit(request);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 430 * 248);
}
BENCHMARK(BM_BlendPerPixel);

// The plain row loop over the same picture, for comparison with the vector path.
void BM_BlendPerPixelScalar(benchmark::State& state) {
  Surface backBuffer = randomSurface(430, 248, 6);
  const Surface source = randomSurface(430, 248, 7);
  for (auto _ : state) {
    gfx_detail::blendRowScalar(backBuffer.pixels().data(), source.pixels().data(), source.pixels().size(), 200);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 430 * 248);
}
BENCHMARK(BM_BlendPerPixelScalar);

}  // namespace
}  // namespace larkspin
