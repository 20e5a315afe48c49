#include "app/PlatformKeyboardLights.h"

#include "visuals/KeyboardLeds.h"

namespace larkspin {

void restoreKeyboardLights(Platform& platform) {
  PlatformKeyboardLights lights(platform);
  const uint32_t locks = platform.lockStates();
  setKeyboardLights(lights, lockStateBits((locks & KeyboardLight::Scroll) != 0, (locks & KeyboardLight::Num) != 0,
                                          (locks & KeyboardLight::Caps) != 0));
}

}  // namespace larkspin
