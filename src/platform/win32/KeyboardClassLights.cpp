/*
 * Reaches the keyboard driver through a DOS device name that lasts as long as the object, and
 * reads or writes its light flags with DeviceIoControl. open() must define the name before it can
 * open the path, and makes an object only when both worked. set() builds on query(), while
 * lockKeyStates() needs no device.
 */
#include "platform/win32/KeyboardClassLights.h"

#include <windows.h>
#include <winioctl.h>

namespace larkspin::win32 {

namespace {

constexpr const char* kDeviceName = "Kbd";
constexpr const char* kDeviceTarget = "\\Device\\KeyboardClass0";
constexpr const char* kDevicePath = "\\\\.\\Kbd";

// The keyboard driver's requests (ntddkbd.h).
constexpr DWORD kQueryIndicators = CTL_CODE(FILE_DEVICE_KEYBOARD, 0x0010, METHOD_BUFFERED, FILE_ANY_ACCESS);
constexpr DWORD kSetIndicators = CTL_CODE(FILE_DEVICE_KEYBOARD, 0x0002, METHOD_BUFFERED, FILE_ANY_ACCESS);
// CTL_CODE places the device type at bit 16 and the function number at bit 2: type 0x0B with
// function 0x10 gives 0x000B0040, and with function 2 gives 0x000B0008.
static_assert(kQueryIndicators == 0x000B0040 && kSetIndicators == 0x000B0008);

// KEYBOARD_INDICATOR_PARAMETERS: the unit, then the light flags.
struct IndicatorParameters {
  USHORT unitId = 0;
  USHORT ledFlags = 0;
};
// The struct passes to the driver as raw bytes, so padding would shift the flags.
static_assert(sizeof(IndicatorParameters) == 4);

void removeDeviceName() { DefineDosDeviceA(DDD_REMOVE_DEFINITION, kDeviceName, nullptr); }

}  // namespace

std::unique_ptr<KeyboardClassLights> KeyboardClassLights::open() {
  if (DefineDosDeviceA(DDD_RAW_TARGET_PATH, kDeviceName, kDeviceTarget) == FALSE) return nullptr;
  HANDLE device = CreateFileA(kDevicePath, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (device == INVALID_HANDLE_VALUE) {
    // No object exists yet whose destructor would remove the name.
    removeDeviceName();
    return nullptr;
  }
  return std::unique_ptr<KeyboardClassLights>(new KeyboardClassLights(KernelHandle(device)));
}

KeyboardClassLights::~KeyboardClassLights() {
  removeDeviceName();
  device_.reset();
}

std::optional<uint32_t> KeyboardClassLights::query() {
  IndicatorParameters in{};
  IndicatorParameters out{};
  DWORD returned = 0;
  if (DeviceIoControl(device_.get(), kQueryIndicators, &in, sizeof(in), &out, sizeof(out), &returned, nullptr) ==
      FALSE) {
    return std::nullopt;
  }
  return out.ledFlags;
}

bool KeyboardClassLights::set(uint32_t flags) {
  const std::optional<uint32_t> current = query();
  if (!current) return false;
  IndicatorParameters in{};
  // Bits outside KeyboardLight::All keep the device's present value, which is why a failed query
  // prevents the write.
  in.ledFlags = static_cast<USHORT>((*current & ~KeyboardLight::All) | (flags & KeyboardLight::All));
  DWORD returned = 0;
  return DeviceIoControl(device_.get(), kSetIndicators, &in, sizeof(in), nullptr, 0, &returned, nullptr) != FALSE;
}

uint32_t lockKeyStates() {
  uint32_t states = 0;
  // The low bit is the toggle state; whether the key is held down is in the high bit, which the
  // mask leaves out.
  if ((GetKeyState(VK_SCROLL) & 1) != 0) states |= KeyboardLight::Scroll;
  if ((GetKeyState(VK_NUMLOCK) & 1) != 0) states |= KeyboardLight::Num;
  if ((GetKeyState(VK_CAPITAL) & 1) != 0) states |= KeyboardLight::Caps;
  return states;
}

}  // namespace larkspin::win32
