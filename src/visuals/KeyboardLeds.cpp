/*
 * Maps the four glow levels to three light bits and sends them to the device only when they differ
 * from the last frame's. The exit sequence can use the same write with the bits of the lock
 * states.
 */
#include "visuals/KeyboardLeds.h"

namespace larkspin {
namespace {

constexpr float kLightThreshold = 150.0f;
constexpr uint32_t kRuleBits = 7u;

[[nodiscard]] bool lit(const std::array<float, kGlowChannelCount>& glowLevel, size_t channel) {
  return glowLevel[channel] > kLightThreshold;
}

}  // namespace

int32_t glowLightBits(const std::array<float, kGlowChannelCount>& glowLevel) {
  int32_t bits = 0;
  if (lit(glowLevel, 3)) bits |= kScrollLockLight;
  if (lit(glowLevel, 1)) bits |= kNumLockLight;
  // Two channels share this light, so it goes out only when both are at 150 or below.
  if (lit(glowLevel, 0) || lit(glowLevel, 2)) bits |= kCapsLockLight;
  return bits;
}

void setKeyboardLights(KeyboardLightDevice& device, int32_t bits) {
  const auto current = device.query();
  if (!current) return;
  // With 9 read and 6 asked for, 8 is kept and 14 is written.
  device.set((*current & ~kRuleBits) | (static_cast<uint32_t>(bits) & kRuleBits));
}

int32_t lockStateBits(bool scrollLock, bool numLock, bool capsLock) {
  return (scrollLock ? kScrollLockLight : 0) | (numLock ? kNumLockLight : 0) | (capsLock ? kCapsLockLight : 0);
}

void KeyboardLeds::updateKeyboardLeds(const GlowChannels& glow, KeyboardLightDevice& device) {
  const int32_t bits = glowLightBits(glow.glowLevel());
  if (bits != lastLedBits_) setKeyboardLights(device, bits);
  lastLedBits_ = bits;
}

}  // namespace larkspin
