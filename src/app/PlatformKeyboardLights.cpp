#include "app/PlatformKeyboardLights.h"

#include "visuals/KeyboardLeds.h"

namespace larkspin {

void restoreKeyboardLights(Platform& platform) {
  PlatformKeyboardLights lights(platform);
  // Unknown lock states leave the lights to the device's own hand-back.
  const std::optional<uint32_t> known = platform.lockStates();
  if (!known) return;
  const uint32_t locks = *known;
  setKeyboardLights(lights, lockStateBits((locks & KeyboardLight::Scroll) != 0, (locks & KeyboardLight::Num) != 0,
                                          (locks & KeyboardLight::Caps) != 0));
}

}  // namespace larkspin
