// The keyboard lights that flash with the glow channels: Scroll Lock with
// channel 3 (band 3), Num Lock with channel 1 (band 7), Caps Lock with
// channel 0 (band 5) or 2 (band 4), each while the channel's level stands
// above 150. At exit the lights go back to the real lock states.
#pragma once

#include "visuals/GlowChannels.h"
#include "platform/KeyboardLights.h"

#include <array>
#include <cstdint>

namespace larkspin {

inline constexpr int32_t kScrollLockLight = 1;
inline constexpr int32_t kNumLockLight = 2;
inline constexpr int32_t kCapsLockLight = 4;

// The three light bits of the rule, from glowLevel after this frame's decay.
[[nodiscard]] int32_t glowLightBits(const std::array<float, kGlowChannelCount>& glowLevel);

// Writes the three low bits of `bits` to the lights, keeping every other
// light as the device reports it. When the query fails nothing is written.
void setKeyboardLights(KeyboardLightDevice& device, int32_t bits);

// The light bits of the lock-key toggle states, for the exit sequence.
[[nodiscard]] int32_t lockStateBits(bool scrollLock, bool numLock, bool capsLock);

// The per-frame rule with its change test. The application owns one
// instance for the whole run (user-interface thread only).
class KeyboardLeds {
 public:
  KeyboardLeds() = default;
  KeyboardLeds(const KeyboardLeds&) = delete;
  KeyboardLeds& operator=(const KeyboardLeds&) = delete;

  // Writes the rule's bits when they differ from the last ones sent or
  // attempted; a failed write is not retried until the bits change.
  void updateKeyboardLeds(const GlowChannels& glow, KeyboardLightDevice& device);

  // -1 at start, which no bit set equals, so the first frame always writes.
  [[nodiscard]] int32_t lastLedBits() const { return lastLedBits_; }

 private:
  int32_t lastLedBits_ = -1;
};

}  // namespace larkspin
