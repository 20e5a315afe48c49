/*
 * Follows glow levels on their way to the keyboard lights: levels become light bits, and changed
 * bits are merged into the device's current flags by a query followed by a write. KeyboardLeds
 * remembers the last bits it handled, so steady levels cause no device traffic. A fake device
 * records the traffic, which lets the tests check how often it is used as well as the final state.
 */
#include "visuals/KeyboardLeds.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace larkspin {
namespace {

// Lights that remember what was written; the query can be made to fail.
class FakeLights final : public KeyboardLightDevice {
 public:
  std::optional<uint32_t> query() override {
    // Counted before the failure check, so that failed attempts show up too.
    ++queries;
    if (failQuery) return std::nullopt;
    return flags;
  }
  bool set(uint32_t newFlags) override {
    // Replaces the whole word, as no bits are merged here; the code under test has to carry the
    // other lights over itself.
    flags = newFlags;
    writes.push_back(newFlags);
    return true;
  }

  uint32_t flags = 0;
  bool failQuery = false;
  int queries = 0;
  std::vector<uint32_t> writes;
};

using Levels = std::array<float, kGlowChannelCount>;

TEST(KeyboardLights, RuleMapsChannelsToLights) {
  struct Case {
    Levels levels;
    int32_t bits;
  };
  // Channels 0 and 2 share Caps Lock, and either one is enough. Each level is compared on its own:
  // two times 150 does not add up to a lit lamp.
  const Case cases[] = {
      {{0, 0, 0, 0}, 0},
      {{150, 150, 150, 150}, 0},  // exactly 150 does not light
      {{150.5f, 0, 0, 0}, kCapsLockLight},
      {{0, 0, 151, 0}, kCapsLockLight},
      {{200, 0, 200, 0}, kCapsLockLight},
      {{0, 235, 0, 0}, kNumLockLight},
      {{0, 0, 0, 235}, kScrollLockLight},
      {{255, 255, 255, 255}, kScrollLockLight | kNumLockLight | kCapsLockLight},
  };
  for (const Case& c : cases) EXPECT_EQ(glowLightBits(c.levels), c.bits) << c.levels[0] << " " << c.levels[2];
}

// The beat leaves the level at 235, and it falls by 20 a frame: 235, 215, 195, 175 and 155 are
// above 150, then 135 switches the lamp off. That gives frames 2 to 6. Just three writes result,
// the first being the initial 0.
TEST(KeyboardLights, BeatLightsItsLampForFiveFrames) {
  SpectrumBands bands;
  GlowChannels glow;
  KeyboardLeds leds;
  FakeLights lights;
  std::array<float, kFftBins> beat{};
  beat[33] = 1.0f;  // band 5, channel 0, Caps Lock
  const std::array<float, kFftBins> silence{};
  std::vector<uint32_t> shown;
  for (int frame = 0; frame < 10; ++frame) {
    bands.analyse(frame == 2 ? beat : silence);
    glow.updateGlow(bands);
    leds.updateKeyboardLeds(glow, lights);
    shown.push_back(lights.flags);
  }
  EXPECT_EQ(shown, (std::vector<uint32_t>{0, 0, 4, 4, 4, 4, 4, 0, 0, 0}));
  EXPECT_EQ(lights.writes, (std::vector<uint32_t>{0, 4, 0}));
}

TEST(KeyboardLights, WritesOnlyWhenTheBitsChange) {
  GlowChannels dark;
  KeyboardLeds leds;
  FakeLights lights;
  lights.flags = 7;
  // No set of light bits equals -1, so the first update counts as a change even when the bits are
  // 0.
  EXPECT_EQ(leds.lastLedBits(), -1);
  leds.updateKeyboardLeds(dark, lights);
  leds.updateKeyboardLeds(dark, lights);
  EXPECT_EQ(lights.writes, std::vector<uint32_t>{0});  // the first frame switches all three off, once
  EXPECT_EQ(leds.lastLedBits(), 0);
}

TEST(KeyboardLights, OtherLightsAreKeptThroughEveryWrite) {
  FakeLights lights;
  lights.flags = 8 | 0x100;  // a Kana light and some other bit
  // The same device is used throughout, so each write must also clear lights left by the one
  // before, as in 7, 5, 2. With 0xFF only the low three bits may get through: 0x108 becomes 0x10F.
  for (int32_t bits : {0, 7, 5, 2, 0xFF}) {
    setKeyboardLights(lights, bits);
    EXPECT_EQ(lights.flags, 0x108u | static_cast<uint32_t>(bits & 7)) << bits;
  }
}

TEST(KeyboardLights, FailedQueryWritesNothingAndIsNotRetriedUntilTheBitsChange) {
  SpectrumBands bands;
  GlowChannels glow;
  KeyboardLeds leds;
  FakeLights lights;
  lights.failQuery = true;
  leds.updateKeyboardLeds(glow, lights);
  EXPECT_EQ(lights.queries, 1);
  EXPECT_TRUE(lights.writes.empty());
  // The bits are remembered although nothing was written, which is why the next update with the
  // same bits leaves the device alone.
  EXPECT_EQ(leds.lastLedBits(), 0);

  lights.failQuery = false;
  leds.updateKeyboardLeds(glow, lights);  // same bits: no new attempt
  EXPECT_EQ(lights.queries, 1);
  EXPECT_TRUE(lights.writes.empty());

  std::array<float, kFftBins> beat{};
  beat[7] = 1.0f;  // band 3, channel 3, Scroll Lock
  bands.analyse(beat);
  glow.updateGlow(bands);
  leds.updateKeyboardLeds(glow, lights);
  EXPECT_EQ(lights.writes, std::vector<uint32_t>{kScrollLockLight});
}

TEST(KeyboardLights, ExitBitsFollowTheLockStates) {
  EXPECT_EQ(lockStateBits(false, false, false), 0);
  EXPECT_EQ(lockStateBits(true, false, false), kScrollLockLight);
  EXPECT_EQ(lockStateBits(false, true, false), kNumLockLight);
  EXPECT_EQ(lockStateBits(false, false, true), kCapsLockLight);
  EXPECT_EQ(lockStateBits(true, true, true), 7);
  // Caps Lock is lit on the device but not locked, so 4 goes out, 3 comes in and the unrelated 8
  // stays: 12 becomes 11.
  FakeLights lights;
  lights.flags = 8 | 4;
  setKeyboardLights(lights, lockStateBits(true, true, false));
  EXPECT_EQ(lights.flags, 8u | 3u);
}

}  // namespace
}  // namespace larkspin
