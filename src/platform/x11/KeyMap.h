// X keysyms to Windows virtual-key codes. The backend looks up the keysym
// of a key's first shift level in the current group, so a key gives the same
// code with or without Shift, as on Windows.
#pragma once

#include <cstdint>

namespace larkspin::x11 {

// The virtual-key code of a keysym; 0 for keys the player has no code for
// (those produce no key message).
[[nodiscard]] uint32_t virtualKeyFromKeysym(uint32_t keysym);

}  // namespace larkspin::x11
