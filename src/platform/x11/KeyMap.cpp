/*
 * Translates X keysyms into the virtual key numbers the core's messages use. Letters, digits and
 * F1 to F12 are computed from their contiguous ranges; other keysyms are looked up by binary
 * search in a constant table whose order is checked at compile time. Several keysyms may share one
 * virtual key, so the mapping cannot be run backwards.
 */
#include "platform/x11/KeyMap.h"

#include "platform/Messages.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>

namespace larkspin::x11 {

namespace {

// The keysym is the search key; virtual keys may repeat, as they do for the left and right Shift.
struct KeyPair {
  uint32_t keysym;
  uint32_t virtualKey;
};

// Sorted by keysym for the binary search below.
constexpr std::array<KeyPair, 64> kTable{{
    {XK_space, VirtualKey::Space},
    {XK_plus, VirtualKey::OemPlus},
    {XK_comma, VirtualKey::OemComma},
    {XK_minus, VirtualKey::OemMinus},
    {XK_period, VirtualKey::OemPeriod},
    {XK_equal, VirtualKey::OemPlus},
    {XK_ISO_Left_Tab, VirtualKey::Tab},
    {XK_BackSpace, VirtualKey::Back},
    {XK_Tab, VirtualKey::Tab},
    {XK_Return, VirtualKey::Return},
    {XK_Pause, VirtualKey::Pause},
    {XK_Scroll_Lock, VirtualKey::Scroll},
    {XK_Escape, VirtualKey::Escape},
    {XK_Home, VirtualKey::Home},
    {XK_Left, VirtualKey::Left},
    {XK_Up, VirtualKey::Up},
    {XK_Right, VirtualKey::Right},
    {XK_Down, VirtualKey::Down},
    {XK_Prior, VirtualKey::Prior},
    {XK_Next, VirtualKey::Next},
    {XK_End, VirtualKey::End},
    {XK_Insert, VirtualKey::Insert},
    {XK_Num_Lock, VirtualKey::NumLock},
    {XK_KP_Enter, VirtualKey::Return},
    {XK_KP_Home, VirtualKey::Home},
    {XK_KP_Left, VirtualKey::Left},
    {XK_KP_Up, VirtualKey::Up},
    {XK_KP_Right, VirtualKey::Right},
    {XK_KP_Down, VirtualKey::Down},
    {XK_KP_Prior, VirtualKey::Prior},
    {XK_KP_Next, VirtualKey::Next},
    {XK_KP_End, VirtualKey::End},
    {XK_KP_Insert, VirtualKey::Insert},
    {XK_KP_Delete, VirtualKey::Delete},
    {XK_KP_Multiply, VirtualKey::Multiply},
    {XK_KP_Add, VirtualKey::Add},
    {XK_KP_Subtract, VirtualKey::Subtract},
    {XK_KP_Decimal, VirtualKey::Decimal},
    {XK_KP_Divide, VirtualKey::Divide},
    {XK_KP_0, VirtualKey::Numpad0},
    {XK_KP_1, VirtualKey::Numpad0 + 1},
    {XK_KP_2, VirtualKey::Numpad0 + 2},
    {XK_KP_3, VirtualKey::Numpad0 + 3},
    {XK_KP_4, VirtualKey::Numpad0 + 4},
    {XK_KP_5, VirtualKey::Numpad0 + 5},
    {XK_KP_6, VirtualKey::Numpad0 + 6},
    {XK_KP_7, VirtualKey::Numpad0 + 7},
    {XK_KP_8, VirtualKey::Numpad0 + 8},
    {XK_KP_9, VirtualKey::Numpad0 + 9},
    {XK_Shift_L, VirtualKey::Shift},
    {XK_Shift_R, VirtualKey::Shift},
    {XK_Control_L, VirtualKey::Control},
    {XK_Control_R, VirtualKey::Control},
    {XK_Caps_Lock, VirtualKey::Capital},
    {XK_Shift_Lock, VirtualKey::Capital},
    {XK_Delete, VirtualKey::Delete},
    // The multimedia keys; Windows has one play / pause key.
    {XF86XK_AudioLowerVolume, VirtualKey::VolumeDown},
    {XF86XK_AudioMute, VirtualKey::VolumeMute},
    {XF86XK_AudioRaiseVolume, VirtualKey::VolumeUp},
    {XF86XK_AudioPlay, VirtualKey::MediaPlayPause},
    {XF86XK_AudioStop, VirtualKey::MediaStop},
    {XF86XK_AudioPrev, VirtualKey::MediaPrevTrack},
    {XF86XK_AudioNext, VirtualKey::MediaNextTrack},
    {XF86XK_AudioPause, VirtualKey::MediaPlayPause},
}};

// A row out of numeric order stops the build, where otherwise the binary search could miss keys at
// run time.
static_assert(std::is_sorted(kTable.begin(), kTable.end(),
                             [](const KeyPair& a, const KeyPair& b) { return a.keysym < b.keysym; }),
              "the keysym table must stay sorted");

}  // namespace

// Returns 0 for a keysym that has neither a range nor a row.
uint32_t virtualKeyFromKeysym(uint32_t keysym) {
  // Both cases of a letter give the same key: XK_c is two past XK_a and becomes 'C', just as XK_C
  // does.
  if (keysym >= XK_a && keysym <= XK_z) return 'A' + (keysym - XK_a);
  if (keysym >= XK_A && keysym <= XK_Z) return keysym;
  if (keysym >= XK_0 && keysym <= XK_9) return keysym;
  // XK_F5 is four past XK_F1 and becomes VirtualKey::F1 + 4.
  if (keysym >= XK_F1 && keysym <= XK_F12) return VirtualKey::F1 + (keysym - XK_F1);
  const auto it = std::lower_bound(kTable.begin(), kTable.end(), keysym,
                                   [](const KeyPair& pair, uint32_t key) { return pair.keysym < key; });
  // The search stops at the first row not below the keysym, so a missing one such as XK_exclam
  // lands on the XK_plus row and the comparison rejects it. The end test comes first because a
  // keysym above the last row leaves nothing to read.
  return it != kTable.end() && it->keysym == keysym ? it->virtualKey : 0;
}

}  // namespace larkspin::x11
