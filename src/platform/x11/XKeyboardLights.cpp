/*
 * Switches and reads the three lock lights, and separately reads the lock states of the keys.
 * Opening the device settles one indicator index per light, in the order of kLights, and both
 * query and set walk that table and the indices together. The flags last read or set are kept, so
 * the server's indicator state is fetched only while nothing is known yet.
 */
#include "platform/x11/XKeyboardLights.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace larkspin::x11 {

namespace {

struct LightInfo {
  const char* name;
  uint32_t flag;
  int fallbackIndex;  // traditional LED number - 1
};

constexpr std::array<LightInfo, 3> kLights{{
    {"Scroll Lock", KeyboardLight::Scroll, 2},
    {"Num Lock", KeyboardLight::Num, 1},
    {"Caps Lock", KeyboardLight::Caps, 0},
}};

[[nodiscard]] bool hasXkb(Display* display) {
  int opcode = 0;
  int event = 0;
  int error = 0;
  int major = XkbMajorVersion;
  int minor = XkbMinorVersion;
  return XkbQueryExtension(display, &opcode, &event, &error, &major, &minor) != 0;
}

// The indicator index of a named light and whether it is on now.
struct NamedIndicator {
  int index = -1;
  bool on = false;
};

[[nodiscard]] NamedIndicator findIndicator(Display* display, const char* name) {
  const Atom atom = XInternAtom(display, name, False);
  int index = -1;
  Bool on = False;
  if (atom == 0 || !XkbGetNamedIndicator(display, atom, &index, &on, nullptr, nullptr)) return {};
  return {index, on != 0};
}

}  // namespace

std::unique_ptr<XKeyboardLights> XKeyboardLights::open(Display* display) {
  if (display == nullptr || !hasXkb(display)) return nullptr;
  std::array<int, 3> indices{};
  for (size_t i = 0; i < kLights.size(); ++i) {
    const NamedIndicator found = findIndicator(display, kLights[i].name);
    // The index later shifts a 32-bit state word, so anything outside 0 to 31 gives way to the
    // traditional number.
    indices[i] = found.index >= 0 && found.index < 32 ? found.index : kLights[i].fallbackIndex;
  }
  return std::unique_ptr<XKeyboardLights>(new XKeyboardLights(display, indices));
}

std::optional<uint32_t> XKeyboardLights::query() {
  if (known_) return known_;
  unsigned int state = 0;
  if (XkbGetIndicatorState(display_, XkbUseCoreKbd, &state) != Success) return std::nullopt;
  uint32_t flags = 0;
  for (size_t i = 0; i < kLights.size(); ++i) {
    // With the fallback indices 2, 1, 0, a state of binary 101 yields Scroll and Caps.
    if ((state >> indices_[i]) & 1u) flags |= kLights[i].flag;
  }
  known_ = flags;
  return flags;
}

bool XKeyboardLights::set(uint32_t flags) {
  for (size_t i = 0; i < kLights.size(); ++i) {
    XKeyboardControl control{};
    // The core protocol numbers LEDs from 1, the indicator indices from 0.
    control.led = indices_[i] + 1;
    control.led_mode = (flags & kLights[i].flag) != 0 ? LedModeOn : LedModeOff;
    XChangeKeyboardControl(display_, KBLed | KBLedMode, &control);
  }
  // Records what was asked for, not what the server did; later queries return this without a round
  // trip.
  known_ = flags & KeyboardLight::All;
  XFlush(display_);
  return true;
}

std::optional<uint32_t> lockStatesOf(Display* display) {
  if (display == nullptr || !hasXkb(display)) return std::nullopt;
  XkbStateRec state{};
  if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) return std::nullopt;
  const unsigned locked = state.locked_mods;
  uint32_t bits = 0;
  if ((locked & LockMask) != 0) bits |= KeyboardLight::Caps;
  const unsigned numMask = XkbKeysymToModifiers(display, XK_Num_Lock);
  // A zero mask means no modifier carries the key, and without the first test it would match every
  // state. With Num Lock on Mod2 (0x10), locked modifiers of 0x12 give Caps and Num.
  if (numMask != 0 && (locked & numMask) == numMask) bits |= KeyboardLight::Num;
  const unsigned scrollMask = XkbKeysymToModifiers(display, XK_Scroll_Lock);
  if (scrollMask != 0) {
    if ((locked & scrollMask) == scrollMask) bits |= KeyboardLight::Scroll;
  } else if (findIndicator(display, "Scroll Lock").on) {
    bits |= KeyboardLight::Scroll;
  }
  return bits;
}

}  // namespace larkspin::x11
