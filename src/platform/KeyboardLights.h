// The keyboard indicator lights as a device: query and set the light flags,
// leaving the lock states of the keys alone. Backends: the kernel's LED
// class devices (linux/SysfsKeyboardLights), the X server's keyboard control
// (x11/XKeyboardLights), and NoKeyboardLights where neither can be driven.
//
// GUI thread only. Every failure is quiet: a query answers nullopt, a set
// answers false, and nothing is reported anywhere else.
#pragma once

#include <cstdint>
#include <optional>

namespace larkspin {

// Light flags, the values of the Windows keyboard indicator flags.
namespace KeyboardLight {
inline constexpr uint32_t Scroll = 1;
inline constexpr uint32_t Num = 2;
inline constexpr uint32_t Caps = 4;
inline constexpr uint32_t All = Scroll | Num | Caps;
}  // namespace KeyboardLight

class KeyboardLightDevice {
 public:
  KeyboardLightDevice() = default;
  KeyboardLightDevice(const KeyboardLightDevice&) = delete;
  KeyboardLightDevice& operator=(const KeyboardLightDevice&) = delete;
  virtual ~KeyboardLightDevice() = default;

  // The lights as they are now. Bits other than the three may be reported
  // when the device knows them; nullopt when the device cannot be read.
  [[nodiscard]] virtual std::optional<uint32_t> query() = 0;

  // Lights Scroll, Num and Caps as the three low bits of `flags` say; higher
  // bits are ignored and the lights they stand for keep their state. True
  // when every light the device drives was written.
  virtual bool set(uint32_t flags) = 0;

  // Gives the lights back to the lock keys before the device is let go:
  // afterwards they show `lockStates` (KeyboardLight bits) where that is
  // known, and are left as the device's own hand-back leaves them where it
  // is not. The default suits a device with no hand-back of its own.
  virtual void handBack(std::optional<uint32_t> lockStates) {
    if (lockStates) (void)set(*lockStates);
  }
};

// The device of a machine whose lights cannot be driven.
class NoKeyboardLights final : public KeyboardLightDevice {
 public:
  [[nodiscard]] std::optional<uint32_t> query() override { return std::nullopt; }
  bool set(uint32_t) override { return false; }
};

}  // namespace larkspin
