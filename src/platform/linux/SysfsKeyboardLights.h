// Keyboard lights through the kernel's LED class devices: the entries
// input<N>::scrolllock, input<N>::numlock and input<N>::capslock of
// /sys/class/leds, each with a `brightness` file (0 off, above 0 lit).
//
// Only those brightness files are ever written, so the lock states of the
// keys stay as they are. Every keyboard found is driven (a laptop's own and
// a plugged-in one light together); the lights are read from the keyboard
// with the lowest input number.
//
// Writing 0 to a brightness file makes the kernel drop the LED's trigger
// (the link that lets the console's lock state drive the light); a lit
// write keeps it. The hand-back writes the trigger found at open back
// first, then lights the keys that are locked, without a single 0: so the
// lights follow the lock keys again once the player has gone. Destroying
// the device without a hand-back still writes the triggers back.
#pragma once

#include "platform/KeyboardLights.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace larkspin {

class SysfsKeyboardLights final : public KeyboardLightDevice {
 public:
  // Scans `root` (normally /sys/class/leds). nullptr when no keyboard LED
  // with a brightness file this process may open for writing is there.
  [[nodiscard]] static std::unique_ptr<SysfsKeyboardLights> open(const std::filesystem::path& root);

  ~SysfsKeyboardLights() override;

  [[nodiscard]] std::optional<uint32_t> query() override;
  bool set(uint32_t flags) override;
  void handBack(std::optional<uint32_t> lockStates) override;

  // How many LEDs are driven (for diagnostics and tests).
  [[nodiscard]] size_t ledCount() const { return leds_.size(); }

  struct Led {
    std::filesystem::path folder;
    int keyboard = 0;     // the N of input<N>
    uint32_t flag = 0;    // KeyboardLight bit
    std::string trigger;  // active trigger at open; empty for none
  };

 private:
  explicit SysfsKeyboardLights(std::vector<Led> leds) : leds_(std::move(leds)) {}

  std::vector<Led> leds_;
  bool handedBack_ = false;
};

}  // namespace larkspin
