// The window messages the platform delivers to the core's window procedure,
// with the numbers Windows gives them, so that the core can follow the
// window-procedure table message by message on every backend.
//
// Argument conventions (as on Windows):
// - Mouse messages: lParam carries the pointer's client position, x in the
//   low 16 bits and y in the next 16, each a signed 16-bit value (a release
//   outside the window while the pointer is captured gives negative values);
//   wParam carries the MouseKey bits of the buttons held.
// - Key messages: wParam is a Windows virtual-key code (VirtualKey below).
//   A held key repeats as further KeyDowns with no KeyUp in between; lParam
//   has bit 30 set on such a repeat (the key was already down) and bits 30
//   and 31 set on KeyUp, repeat count 1 in the low 16 bits.
// - SysCommand: wParam is one of the SysCommand values, lParam is 0 unless
//   the command came from a pointer-driven window menu.
// - MouseWheel: the high 16 bits of wParam are the signed rotation in
//   multiples of kWheelDelta per notch (positive away from the user), the
//   low 16 bits the MouseKey bits; lParam carries the pointer's screen
//   position, packed as a mouse message's client position is.
// - Command (WM_COMMAND): wParam is the id of the menu item chosen from a
//   menu shown with Platform::showMenu; lParam is 0.
// - TrayNotify (WM_USER): lParam is the mouse message the icon received
//   (LButtonDown, LButtonUp, RButtonDown, RButtonUp, MButtonDown,
//   MButtonUp).
// - ContextMenu (WM_CONTEXTMENU): the desktop asks for the player's menu at
//   a screen position (a tray that draws the icon itself says where),
//   packed into lParam as a mouse message's client position is; wParam 0.
#pragma once

#include <cstdint>

namespace larkspin {

enum class Message : uint32_t {
  Create = 0x0001,       // WM_CREATE, sent inside createWindow
  Destroy = 0x0002,      // WM_DESTROY, sent inside destroyWindow
  Close = 0x0010,        // WM_CLOSE, the window manager's close request
  SetCursor = 0x0020,    // WM_SETCURSOR, pointer moved over the window (not while captured)
  ContextMenu = 0x007B,  // WM_CONTEXTMENU, the menu asked for at a screen position
  KeyDown = 0x0100,      // WM_KEYDOWN
  KeyUp = 0x0101,        // WM_KEYUP
  Command = 0x0111,      // WM_COMMAND, a menu item chosen
  SysCommand = 0x0112,   // WM_SYSCOMMAND
  MouseMove = 0x0200,    // WM_MOUSEMOVE
  LButtonDown = 0x0201,  // WM_LBUTTONDOWN
  LButtonUp = 0x0202,    // WM_LBUTTONUP
  RButtonDown = 0x0204,  // WM_RBUTTONDOWN
  RButtonUp = 0x0205,    // WM_RBUTTONUP
  MButtonDown = 0x0207,  // WM_MBUTTONDOWN
  MButtonUp = 0x0208,    // WM_MBUTTONUP
  MouseWheel = 0x020A,   // WM_MOUSEWHEEL
  TrayNotify = 0x0400,   // WM_USER, the notification icon's callback message
  // A later start plays another disk: this player fades out and ends
  // (Platform::handOffToRunningPlayer). An application message (WM_APP + 3).
  OtherDiskStarted = 0x8003,
};

// wParam values of Message::SysCommand.
namespace SysCommand {
inline constexpr uintptr_t Minimize = 0xF020;  // SC_MINIMIZE
inline constexpr uintptr_t Close = 0xF060;     // SC_CLOSE
inline constexpr uintptr_t Restore = 0xF120;   // SC_RESTORE
}  // namespace SysCommand

// wParam bits of mouse messages.
namespace MouseKey {
inline constexpr uintptr_t Left = 0x0001;    // MK_LBUTTON
inline constexpr uintptr_t Right = 0x0002;   // MK_RBUTTON
inline constexpr uintptr_t Shift = 0x0004;   // MK_SHIFT
inline constexpr uintptr_t Control = 0x0008; // MK_CONTROL
inline constexpr uintptr_t Middle = 0x0010;  // MK_MBUTTON
}  // namespace MouseKey

// Windows virtual-key codes the backends produce. Letters and digits are
// their upper-case ASCII codes ('A'..'Z', '0'..'9').
namespace VirtualKey {
inline constexpr uint32_t Back = 0x08;
inline constexpr uint32_t Tab = 0x09;
inline constexpr uint32_t Return = 0x0D;
inline constexpr uint32_t Shift = 0x10;
inline constexpr uint32_t Control = 0x11;
inline constexpr uint32_t Pause = 0x13;
inline constexpr uint32_t Capital = 0x14;  // Caps Lock
inline constexpr uint32_t Escape = 0x1B;
inline constexpr uint32_t Space = 0x20;
inline constexpr uint32_t Prior = 0x21;  // Page Up
inline constexpr uint32_t Next = 0x22;   // Page Down
inline constexpr uint32_t End = 0x23;
inline constexpr uint32_t Home = 0x24;
inline constexpr uint32_t Left = 0x25;
inline constexpr uint32_t Up = 0x26;
inline constexpr uint32_t Right = 0x27;
inline constexpr uint32_t Down = 0x28;
inline constexpr uint32_t Insert = 0x2D;
inline constexpr uint32_t Delete = 0x2E;
inline constexpr uint32_t Numpad0 = 0x60;  // ..Numpad9 = 0x69
inline constexpr uint32_t Multiply = 0x6A;
inline constexpr uint32_t Add = 0x6B;
inline constexpr uint32_t Subtract = 0x6D;
inline constexpr uint32_t Decimal = 0x6E;
inline constexpr uint32_t Divide = 0x6F;
inline constexpr uint32_t F1 = 0x70;  // ..F12 = 0x7B
inline constexpr uint32_t NumLock = 0x90;
inline constexpr uint32_t Scroll = 0x91;  // Scroll Lock
// The multimedia keys.
inline constexpr uint32_t VolumeMute = 0xAD;
inline constexpr uint32_t VolumeDown = 0xAE;
inline constexpr uint32_t VolumeUp = 0xAF;
inline constexpr uint32_t MediaNextTrack = 0xB0;
inline constexpr uint32_t MediaPrevTrack = 0xB1;
inline constexpr uint32_t MediaStop = 0xB2;
inline constexpr uint32_t MediaPlayPause = 0xB3;
inline constexpr uint32_t OemPlus = 0xBB;
inline constexpr uint32_t OemComma = 0xBC;
inline constexpr uint32_t OemMinus = 0xBD;
inline constexpr uint32_t OemPeriod = 0xBE;
}  // namespace VirtualKey

// lParam of a mouse message: x in bits 0..15, y in bits 16..31, each as a
// 16-bit two's complement value (coordinates outside -32768..32767 wrap, as
// they do on Windows).
[[nodiscard]] constexpr intptr_t packPointParam(int32_t x, int32_t y) {
  const uint32_t low = static_cast<uint16_t>(x);
  const uint32_t high = static_cast<uint16_t>(y);
  return static_cast<intptr_t>(low | (high << 16));
}

// The signed client x and y of a mouse message's lParam (GET_X_LPARAM,
// GET_Y_LPARAM).
[[nodiscard]] constexpr int32_t pointParamX(intptr_t lParam) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uintptr_t>(lParam) & 0xFFFFu));
}
[[nodiscard]] constexpr int32_t pointParamY(intptr_t lParam) {
  return static_cast<int16_t>(static_cast<uint16_t>((static_cast<uintptr_t>(lParam) >> 16) & 0xFFFFu));
}

// One notch of a mouse wheel (WHEEL_DELTA).
inline constexpr int32_t kWheelDelta = 120;

// wParam of MouseWheel: the rotation in the high 16 bits (signed), the
// MouseKey bits in the low 16 bits.
[[nodiscard]] constexpr uintptr_t wheelParam(int32_t rotation, uintptr_t keys) {
  return (static_cast<uintptr_t>(static_cast<uint16_t>(rotation)) << 16) | (keys & 0xFFFFu);
}
// The signed rotation of a MouseWheel's wParam (GET_WHEEL_DELTA_WPARAM).
[[nodiscard]] constexpr int32_t wheelRotation(uintptr_t wParam) {
  return static_cast<int16_t>(static_cast<uint16_t>((wParam >> 16) & 0xFFFFu));
}

// lParam of KeyDown / KeyUp.
inline constexpr intptr_t kKeyDownParam = 0x00000001;
inline constexpr intptr_t kKeyRepeatParam = 0x40000001;
inline constexpr intptr_t kKeyUpParam = static_cast<intptr_t>(0xC0000001u);

// lParam of SetCursor: hit-test code HTCLIENT (1) in the low word, the mouse
// message that triggered it in the high word.
[[nodiscard]] constexpr intptr_t setCursorParam(Message mouseMessage) {
  return static_cast<intptr_t>(1u | (static_cast<uint32_t>(mouseMessage) << 16));
}

}  // namespace larkspin
