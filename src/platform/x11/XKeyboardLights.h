// Keyboard lights through the X server's keyboard control: each light is
// switched with the core protocol's LED control, and read back from the XKB
// indicator state. The lights are found by their XKB indicator names
// ("Scroll Lock", "Num Lock", "Caps Lock"), falling back to the traditional
// LED numbers 3, 2 and 1. Only the lights change, never the lock state of a
// key; a server whose keymap forbids switching an indicator explicitly just
// leaves it as it is.
#pragma once

#include "platform/KeyboardLights.h"
#include "platform/x11/XHandles.h"

#include <array>
#include <memory>
#include <optional>

namespace larkspin::x11 {

class XKeyboardLights final : public KeyboardLightDevice {
 public:
  // Null when the display has no XKB extension.
  [[nodiscard]] static std::unique_ptr<XKeyboardLights> open(Display* display);

  // The server is asked once; after that, and after every set(), the
  // lights are as this device last left them: every set() writes all three,
  // so what a lock key may have done meanwhile is overwritten anyway, and a
  // flash on the beat costs no round trip to the server.
  [[nodiscard]] std::optional<uint32_t> query() override;
  bool set(uint32_t flags) override;

 private:
  XKeyboardLights(Display* display, std::array<int, 3> indices) : display_(display), indices_(indices) {}

  Display* display_;
  // Indicator index (0-based) of Scroll, Num, Caps.
  std::array<int, 3> indices_;
  std::optional<uint32_t> known_;  // the lights as last read or set
};

// The toggle states of Scroll Lock, Num Lock and Caps Lock as KeyboardLight
// bits, from the server's locked modifiers (Scroll Lock, which usually has
// no modifier, from its indicator). nullopt without a display or XKB.
[[nodiscard]] std::optional<uint32_t> lockStatesOf(Display* display);

}  // namespace larkspin::x11
