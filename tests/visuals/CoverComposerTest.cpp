#include "visuals/CoverComposer.h"
#include "visuals/GlowChannels.h"
#include "visuals/SpectrumBands.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace larkspin {
namespace {

constexpr int32_t kWidth = 37;  // odd: rows end in a tail after the groups of four
constexpr int32_t kHeight = 23;

void fillRandom(Surface& surface, std::mt19937& random) {
  ASSERT_TRUE(surface.makeBackBuffer(kWidth, kHeight));
  for (uint32_t& pixel : surface.pixels()) pixel = random();
}

// Frame after frame, as the player uses it: the music changes the gates,
// the composer brings the back buffer up to date, something is drawn over
// a part of it, and that part is put back as the next frame would before
// drawing again. The result must always equal a full composition of the
// frame, whatever was scribbled over it; and every pixel that changed since
// the last frame must be in the damage, or it would never reach the screen.
TEST(CoverComposer, ComposedAndPutBackPixelsEqualAFullCompositionEveryFrame) {
  std::mt19937 random(11);
  Surface base;
  Surface over;
  Surface map;  // every field random: bands 0..15, glow bits, ignored bits
  fillRandom(base, random);
  fillRandom(over, random);
  fillRandom(map, random);
  Surface back;
  Surface reference;
  ASSERT_TRUE(back.makeBackBuffer(kWidth, kHeight));
  ASSERT_TRUE(reference.makeBackBuffer(kWidth, kHeight));
  const auto count = static_cast<size_t>(kWidth * kHeight);

  SpectrumBands bands;
  GlowChannels glow;
  CoverComposer composer;
  FrameDamage damage;
  damage.reset(kWidth, kHeight);
  std::uniform_int_distribution<int32_t> x(-4, kWidth + 4);
  std::uniform_int_distribution<int32_t> y(-4, kHeight + 4);
  std::vector<uint32_t> previous;
  for (int frame = 0; frame < 80; ++frame) {
    std::array<float, kFftBins> bins{};
    for (float& bin : bins) bin = static_cast<float>(random() % 1000) / 1.0e5f;
    bands.analyse(bins);
    glow.updateGlow(bands);
    const visuals_detail::CoverGates gates = visuals_detail::coverGates(bands, glow);
    damage.clear();
    composer.compose({&base, &over, &map}, gates, back, count, damage);

    const PixelRect overlay{x(random), y(random), x(random), y(random)};
    const PixelRect inside = intersection(overlay, {0, 0, kWidth, kHeight});
    for (int32_t row = inside.top; row < inside.bottom; ++row) {
      for (int32_t column = inside.left; column < inside.right; ++column) back.row(row)[column] = 0xDEADBEEFu;
    }
    composer.recompose(overlay, back);

    composeScene(gates, base, &over, &map, reference, count);
    const auto shown = back.pixels();
    const auto expected = reference.pixels();
    for (size_t i = 0; i < count; ++i) {
      ASSERT_EQ(shown[i], expected[i]) << "frame " << frame << ", pixel (" << i % kWidth << ", " << i / kWidth << ")";
      const auto column = static_cast<int32_t>(i % kWidth);
      const auto row = static_cast<int32_t>(i / kWidth);
      if (!previous.empty() && previous[i] != expected[i]) {
        ASSERT_TRUE(damage.touches({column, row, column + 1, row + 1}))
            << "frame " << frame << ": pixel (" << column << ", " << row << ") changed outside the damage";
      }
    }
    previous.assign(expected.begin(), expected.end());
  }
}

}  // namespace
}  // namespace larkspin
