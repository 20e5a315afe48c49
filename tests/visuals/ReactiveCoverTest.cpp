/*
 * Drives spectrum frames through the bands and glow channels and checks the pixels composed from
 * that state. A data map tells each pixel which band and threshold choose between the base and
 * over images, and which glow colours are added afterwards. Hand-worked cases pin down the edges
 * of the rule, and random maps compare both the composer and its scalar loop with a slow reference
 * written here. Bands and glow keep state between frames, so the number and order of frames fed in
 * decide the expected result.
 */
#include "VisualsFixtures.h"
#include "gfx/GfxFixtures.h"
#include "visuals/ComposeScene.h"
#include "visuals/GlowChannels.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace larkspin {
namespace {

using test::bgra;
using test::spectrumWithBand;

constexpr std::array<float, kFftBins> kSilence{};

// The threshold takes bits 0..7 and the band bits 20..23, with the glow bits between them. For
// example, band 2 with threshold 100 gives 0x200064. The parts are simply or-ed together, so a
// threshold above 255 would spill into other fields.
uint32_t dataPixel(uint32_t band, uint32_t threshold, uint32_t glowBits = 0) {
  return (band << 20) | glowBits | threshold;
}

// The composition of one pixel written out plainly from the rule: band
// fields outside 1..8 follow no band; each glow bit's colour is added on its
// own, byte by byte, saturating.
uint32_t referencePixel(const SpectrumBands& bands, const GlowChannels& glow, uint32_t base, uint32_t over,
                        uint32_t d) {
  uint32_t p = base;
  const uint32_t b = (d >> 20) & 15;
  const auto t = static_cast<int32_t>(d & 255);
  if (b >= 1 && b <= 8) {
    const int32_t value = bands.bandValue()[b];
    const int32_t ripple = bands.bandRipple()[b];
    // Both tests are strict. With value 80 and ripple 120, thresholds 0..79 and 121..125 show the
    // over image, while 80..120 and everything from 126 up stay on the base.
    if (t < value || (ripple < t && t < ripple + 6)) p = over;
  }
  // Glow comes after the choice of image, so it brightens whichever was picked. Each further
  // colour is added to the already clamped sum.
  for (size_t c = 0; c < kGlowChannelCount; ++c) {
    if ((d & kGlowBit[c]) == 0) continue;
    uint32_t sum = 0;
    for (int byte = 0; byte < 4; ++byte) {
      const uint32_t value = std::min(255u, test::channel(p, byte) + test::channel(glow.glowColour()[c], byte));
      sum |= value << (8 * byte);
    }
    p = sum;
  }
  return p;
}

// Bands and glow brought to a state by real frames.
struct CoverState {
  SpectrumBands bands;
  GlowChannels glow;

  // The bands must be analysed first, since the glow update reads them; the other way round the
  // glow would lag a frame behind.
  void frame(const std::array<float, kFftBins>& bins) {
    bands.analyse(bins);
    glow.updateGlow(bands);
  }
};

// A scene of `count` pixels: base, over and data map, and a back buffer.
struct Scene {
  // The data starts as band 0 without glow, which selects the base. The output starts with a
  // marker value, so a pixel that was never written shows up as a mismatch.
  explicit Scene(size_t count, uint32_t baseColour = bgra(10, 20, 30, 255), uint32_t overColour = bgra(200, 100, 50, 255))
      : base(count, baseColour), over(count, overColour), data(count, 0), out(count, 0xDEADBEEFu) {}

  void compose(const CoverState& state) { composeScene(state.bands, state.glow, base, over, data, out, base.size()); }

  std::vector<uint32_t> base, over, data, out;
};

// ---- glow channels ----

TEST(GlowChannels, HeldTriggerGlowsOnceAndReArmsAfterAZeroFrame) {
  CoverState state;
  for (int i = 0; i < 50; ++i) state.frame(kSilence);
  // Intensities 255, 235, ... 15 (13 frames), then dark while the trigger holds.
  for (int frame = 0; frame < 20; ++frame) {
    state.frame(spectrumWithBand(5, 200.5));  // band 5 drives channel 0
    ASSERT_EQ(state.glow.glowTrigger()[0], 255) << frame;
    // Frame 0 has g = 255: 248 << 5 is 0x1F00 and 255 >> 1 is 0x7F, together 0x1F7F. Frame 12 has
    // g = 15, giving 0x107, and from frame 13 on g is clamped to 0. The colour comes from the
    // intensity before the frame's step of 20, while the level read afterwards is already lowered,
    // so it stands at 235 after frame 0.
    const int g = std::max(0, 255 - 20 * frame);
    const uint32_t expected = (static_cast<uint32_t>(g & ~7) << 5) | (static_cast<uint32_t>(g) >> 1);
    EXPECT_EQ(state.glow.glowColour()[0], expected) << frame;
    EXPECT_EQ(state.glow.glowLevel()[0], static_cast<float>(std::max(0, g - 20))) << frame;
    if (frame == 0) {
      EXPECT_EQ(state.glow.glowColour()[0], 0x1F7Fu);  // blue 127, green 31
    }
    EXPECT_EQ(state.glow.glowColour()[1], 0u);
  }
  // One frame without the trigger re-arms the channel.
  state.frame(kSilence);
  EXPECT_EQ(state.glow.glowTrigger()[0], 0);
  EXPECT_EQ(state.glow.glowColour()[0], 0u);
  state.frame(spectrumWithBand(5, 250.5));
  EXPECT_EQ(state.glow.glowTrigger()[0], 255);
  EXPECT_EQ(state.glow.glowColour()[0], 0x1F7Fu);
  EXPECT_EQ(state.glow.glowLevel()[0], 235.0f);
}

TEST(GlowChannels, EachChannelFollowsItsBand) {
  const std::array<size_t, kGlowChannelCount> bandOf = {5, 7, 4, 3};
  for (size_t channel = 0; channel < kGlowChannelCount; ++channel) {
    // A fresh state for each channel keeps an earlier glow from leaking into the next check. The
    // level is 235 for a trigger of 180.5 just as for louder ones: the band starts the glow but
    // does not scale it.
    CoverState state;
    state.frame(spectrumWithBand(bandOf[channel], 180.5));
    for (size_t c = 0; c < kGlowChannelCount; ++c) {
      EXPECT_EQ(state.glow.glowLevel()[c], c == channel ? 235.0f : 0.0f) << channel << " " << c;
    }
  }
}

// ---- composition ----

TEST(ComposeScene, SceneWithoutDataMapCopiesTheBase) {
  CoverState state;
  // Loud bands would light pixels and fire glows if a map asked for them, so an exact copy shows
  // that neither is applied without one.
  state.frame(test::spectrumFor({0, 255, 255, 255, 255, 255, 255, 255, 255}));
  std::vector<uint32_t> logo(37);
  for (size_t i = 0; i < logo.size(); ++i) logo[i] = static_cast<uint32_t>(i * 0x01020304u + 7);
  std::vector<uint32_t> out(37, 1);
  composeScene(state.bands, state.glow, logo, {}, {}, out, logo.size());
  EXPECT_EQ(out, logo);
}

TEST(ComposeScene, ThresholdsAgainstValueAndRipple) {
  CoverState state;
  state.frame(spectrumWithBand(2, 200.5));  // value 200, front 200
  ASSERT_EQ(state.bands.bandValue()[2], 200);
  ASSERT_EQ(state.bands.bandRipple()[2], 200);
  Scene scene(256);
  for (uint32_t t = 0; t < 256; ++t) scene.data[t] = dataPixel(2, t);
  scene.compose(state);
  for (uint32_t t = 0; t < 256; ++t) {
    // Below the value by level; 201..205 by the front; 200 itself (the strict
    // test) and everything above 205 on the base.
    const bool over = t < 200 || (t >= 201 && t <= 205);
    EXPECT_EQ(scene.out[t], over ? scene.over[t] : scene.base[t]) << t;
  }
}

TEST(ComposeScene, ThresholdZeroAndThreshold255) {
  struct Case {
    double level;
    int frames;
    int32_t front;
    bool zeroLit, topLit;
  };
  // Threshold 0 lights by level whenever the value is above 0; threshold 255
  // never by level, only while the front stands at 250..254.
  const Case cases[] = {
      {0.0, 1, 259, false, false},  {1.5, 1, 1, true, false},      {300.0, 1, 255, true, false},
      {246.5, 1, 246, true, false}, {246.5, 2, 250, true, true},   {246.5, 3, 254, true, true},
      {246.5, 4, 246, true, false},
  };
  // Level 246.5 held for four frames puts the front at 246, 250, 254 and then 246 again. Threshold
  // 255 needs front < 255 < front + 6: 246 reaches only to 251, 250 and 254 include it, and a
  // front of 255 fails the strict comparison. By level it cannot light, because the value goes no
  // higher than 255.
  for (const Case& c : cases) {
    CoverState state;
    for (int i = 0; i < c.frames; ++i) state.frame(spectrumWithBand(8, c.level));
    ASSERT_EQ(state.bands.bandRipple()[8], c.front) << c.level << " " << c.frames;
    Scene scene(2);
    scene.data = {dataPixel(8, 0), dataPixel(8, 255)};
    scene.compose(state);
    EXPECT_EQ(scene.out[0], c.zeroLit ? scene.over[0] : scene.base[0]) << c.level << " " << c.frames;
    EXPECT_EQ(scene.out[1], c.topLit ? scene.over[1] : scene.base[1]) << c.level << " " << c.frames;
  }
}

TEST(ComposeScene, GlowSaturatesPerByteAndNeverTouchesAlpha) {
  CoverState state;
  // Every channel fires: bands 3, 4, 5 and 7 rise together.
  state.frame(test::spectrumFor({0, 0, 0, 200.5, 200.5, 200.5, 0, 200.5, 0}));
  for (uint32_t colour : state.glow.glowColour()) ASSERT_EQ(colour, 0x1F7Fu);
  Scene scene(5, bgra(200, 230, 40, 0x80));
  scene.data = {
      dataPixel(0, 0, 0x800),                             // glow on a pixel of no band
      dataPixel(0, 0, 0x800 | 0x4000),                    // a pair
      dataPixel(0, 0, 0x800 | 0x1000 | 0x2000 | 0x4000),  // all four
      dataPixel(0, 0, 0x07FF & ~0xFFu),                   // ignored green bits
      dataPixel(0, 7, 0),
  };
  scene.compose(state);
  // Green saturates as well, 230 + 31 being 261. Red and alpha stay because the glow colour has
  // nothing in those bytes. The next two pixels are already at the limit, so more channels change
  // nothing.
  EXPECT_EQ(scene.out[0], bgra(255, 255, 40, 0x80));  // blue 200 + 127 saturates
  EXPECT_EQ(scene.out[1], bgra(255, 255, 40, 0x80));
  EXPECT_EQ(scene.out[2], bgra(255, 255, 40, 0x80));
  EXPECT_EQ(scene.out[3], scene.base[3]);
  EXPECT_EQ(scene.out[4], scene.base[4]);
  // A dark base keeps the sums under 255, so the exact amounts added become visible: 10 + 127 in
  // blue and 0 + 31 in green.
  Scene dark(1, bgra(10, 0, 0, 0xFF));
  dark.data = {dataPixel(0, 0, 0x1000)};
  dark.compose(state);
  EXPECT_EQ(dark.out[0], bgra(137, 31, 0, 0xFF));
}

TEST(ComposeScene, BandFields9To15FollowNoBand) {
  CoverState state;
  state.frame(test::spectrumFor({0, 255, 255, 255, 255, 255, 255, 255, 255}));  // every band loud, glows fire
  Scene scene(7 * 2);
  for (uint32_t field = 9; field <= 15; ++field) {
    // Threshold 100 is far below the loud bands' values, so a field wrongly taken for a band would
    // show the over image. The second pixel of each pair adds a glow bit, which must work without
    // a band.
    scene.data[(field - 9) * 2] = dataPixel(field, 100);
    scene.data[(field - 9) * 2 + 1] = dataPixel(field, 100, 0x800);
  }
  scene.compose(state);
  for (size_t i = 0; i < scene.out.size(); i += 2) {
    EXPECT_EQ(scene.out[i], scene.base[i]) << i;
    EXPECT_EQ(scene.out[i + 1], referencePixel(state.bands, state.glow, scene.base[i + 1], scene.over[i + 1],
                                               scene.data[i + 1]))
        << i;
    // Makes sure the glow really changed the pixel; otherwise the match with the reference could
    // hold with no glow at all.
    EXPECT_NE(scene.out[i + 1], scene.base[i + 1]) << i;
  }
}

TEST(ComposeScene, MatchesThePlainRuleOnRandomMaps) {
  std::mt19937 random(42);
  // The state lives across the 40 frames, so ripples and fading glows are met midway and not just
  // freshly started.
  CoverState state;
  for (int frame = 0; frame < 40; ++frame) {
    std::array<float, kFftBins> bins{};
    for (float& bin : bins) bin = static_cast<float>(random() % 1000) / 1.0e5f;
    state.frame(bins);
    // Odd sizes leave a tail after the groups of four.
    const size_t count = 101 + static_cast<size_t>(frame);
    // Counts run from 101 to 140, so each remainder after division by four occurs ten times.
    Scene scene(count);
    for (size_t i = 0; i < count; ++i) {
      scene.base[i] = random();
      scene.over[i] = random();
      scene.data[i] = random();  // every field, ignored bits and band fields 9..15 included
    }
    scene.compose(state);
    // The plain loop that finishes each row must agree on every pixel too.
    std::vector<uint32_t> plain(count);
    // This loop takes raw pointers and does no clamping against array sizes, so each array must
    // hold count pixels.
    visuals_detail::composePixelsScalar(visuals_detail::coverGates(state.bands, state.glow), scene.base.data(),
                                        scene.over.data(), scene.data.data(), plain.data(), count);
    for (size_t i = 0; i < count; ++i) {
      const uint32_t expected = referencePixel(state.bands, state.glow, scene.base[i], scene.over[i], scene.data[i]);
      ASSERT_EQ(scene.out[i], expected) << "frame " << frame << " pixel " << i;
      ASSERT_EQ(plain[i], expected) << "frame " << frame << " pixel " << i;
    }
  }
}

TEST(ComposeScene, CountIsClampedToTheSmallestArray) {
  CoverState state;
  state.frame(spectrumWithBand(1, 100.5));
  // Four different lengths show which one limits the work. Band 1 has value 100, above the
  // threshold 50, so composed pixels turn into 2 and untouched ones remain 9. The base is the
  // shortest here, which gives 10 and 30.
  std::vector<uint32_t> base(10, 1), over(20, 2), data(30, dataPixel(1, 50)), out(40, 9);
  composeScene(state.bands, state.glow, base, over, data, out, 1000);
  EXPECT_EQ(std::count(out.begin(), out.end(), 2u), 10);
  EXPECT_EQ(std::count(out.begin(), out.end(), 9u), 30);

  std::fill(out.begin(), out.end(), 9u);
  // A short map limits the count to 3 pixels, unlike an empty one, which means a plain copy of the
  // base.
  composeScene(state.bands, state.glow, base, over, std::span<const uint32_t>(data).first(3), out, 1000);
  EXPECT_EQ(std::count(out.begin(), out.end(), 2u), 3);
  EXPECT_EQ(std::count(out.begin(), out.end(), 9u), 37);

  std::fill(out.begin(), out.end(), 9u);
  composeScene(state.bands, state.glow, base, over, data, out, 4);  // the given count rules when smaller
  EXPECT_EQ(std::count(out.begin(), out.end(), 9u), 36);
}

TEST(ComposeScene, MissingOverImageLeavesBandPixelsOnTheBase) {
  CoverState state;
  state.frame(spectrumWithBand(1, 100.5));
  Surface base, data, out;
  ASSERT_TRUE(base.makeBackBuffer(3, 2));
  ASSERT_TRUE(data.makeBackBuffer(3, 2));
  ASSERT_TRUE(out.makeBackBuffer(3, 2));
  std::fill(base.pixels().begin(), base.pixels().end(), bgra(1, 2, 3, 4));
  // Threshold 50 is below the band's value of 100, so these pixels would take the over image if
  // there were one; a null pointer must fall back to the base.
  std::fill(data.pixels().begin(), data.pixels().end(), dataPixel(1, 50));
  composeScene(state.bands, state.glow, base, nullptr, &data, out, 6);
  for (uint32_t p : out.pixels()) EXPECT_EQ(p, bgra(1, 2, 3, 4));
}

}  // namespace
}  // namespace larkspin
