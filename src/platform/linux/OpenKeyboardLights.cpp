/*
 * Tries the kernel's LEDs first and calls the fallback factory only when they cannot be opened; an
 * empty factory gives null.
 */
#include "platform/linux/OpenKeyboardLights.h"

#include "platform/linux/SysfsKeyboardLights.h"

namespace larkspin {

std::unique_ptr<KeyboardLightDevice> openKeyboardLightDevice(const std::filesystem::path& sysfsRoot,
                                                             const KeyboardLightFactory& fallback) {
  if (auto kernel = SysfsKeyboardLights::open(sysfsRoot)) return kernel;
  return fallback ? fallback() : nullptr;
}

}  // namespace larkspin
