// The platform's keyboard-light operations as the device the light rule
// writes to, and the exit step that gives the lights back to the lock keys.
#pragma once

#include "platform/KeyboardLights.h"
#include "platform/Platform.h"

namespace larkspin {

class PlatformKeyboardLights final : public KeyboardLightDevice {
 public:
  explicit PlatformKeyboardLights(Platform& platform) : platform_(platform) {}
  [[nodiscard]] std::optional<uint32_t> query() override { return platform_.queryKeyboardLights(); }
  bool set(uint32_t flags) override { return platform_.setKeyboardLights(flags); }

 private:
  Platform& platform_;
};

// Sets the three lights to the real toggle states of Scroll Lock, Num Lock
// and Caps Lock, whatever the player last showed on them.
void restoreKeyboardLights(Platform& platform);

}  // namespace larkspin
