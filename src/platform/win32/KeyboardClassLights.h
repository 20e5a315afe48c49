// The keyboard lights through the first keyboard class device: the DOS
// device name "Kbd" defined for the raw path \Device\KeyboardClass0, opened
// as \\.\Kbd, and the two indicator requests of the keyboard driver. Only the
// lights change; the lock states of the keys stay as they are.
//
// Where the name cannot be defined or the device not opened (no rights, no
// such device, an emulated system) open() answers null and the player runs
// without lights.
#pragma once

#include "platform/KeyboardLights.h"
#include "platform/win32/Win32Handles.h"

#include <memory>

namespace larkspin::win32 {

class KeyboardClassLights final : public KeyboardLightDevice {
 public:
  // The opened device, or null.
  [[nodiscard]] static std::unique_ptr<KeyboardClassLights> open();

  KeyboardClassLights(const KeyboardClassLights&) = delete;
  KeyboardClassLights& operator=(const KeyboardClassLights&) = delete;
  // Closes the device and removes the name.
  ~KeyboardClassLights() override;

  [[nodiscard]] std::optional<uint32_t> query() override;
  bool set(uint32_t flags) override;

 private:
  explicit KeyboardClassLights(KernelHandle device) : device_(std::move(device)) {}

  KernelHandle device_;
};

// The toggle states of Scroll Lock, Num Lock and Caps Lock as light bits.
[[nodiscard]] uint32_t lockKeyStates();

}  // namespace larkspin::win32
