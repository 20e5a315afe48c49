// The choice of keyboard-light device: the kernel's keyboard LEDs under
// `sysfsRoot` when this process may write them, else what `fallback` makes
// (the display's keyboard control), else none.
#pragma once

#include "platform/KeyboardLights.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace larkspin {

using KeyboardLightFactory = std::function<std::unique_ptr<KeyboardLightDevice>()>;

// Null when neither can drive the lights.
[[nodiscard]] std::unique_ptr<KeyboardLightDevice> openKeyboardLightDevice(const std::filesystem::path& sysfsRoot,
                                                                           const KeyboardLightFactory& fallback);

}  // namespace larkspin
