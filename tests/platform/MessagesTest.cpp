// The message arguments as the core decodes them, and the X11 key table.
#include "platform/Messages.h"
#include "platform/x11/KeyMap.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <vector>

namespace larkspin {
namespace {

// Checks that the platform's message arguments, message numbers and virtual-key codes are bit for
// bit the Windows ones. Tables pair each input with its expected value. Points and wheel rotations
// are packed and then decoded again, so the layout and the round trip are both held. The key table
// is checked one way only, from X11 keysym to virtual key, with zero meaning that a key has no
// code.
struct PointCase {
  int32_t x;
  int32_t y;
  uint32_t packed;  // as Windows' MAKELPARAM builds it
};

TEST(PointParam, PacksLikeWindowsAndDecodesSigned) {
  // x sits in the low 16 bits and y in the high 16, each in two's complement. For (-300, -40),
  // -300 gives FED4 and -40 gives FFD8, hence 0xFFD8FED4.
  const std::vector<PointCase> cases{
      {0, 0, 0x00000000},      {10, 20, 0x0014000A},   {-1, 2, 0x0002FFFF},     {3, -1, 0xFFFF0003},
      {-1, -1, 0xFFFFFFFF},    {-300, -40, 0xFFD8FED4}, {32767, -32768, 0x80007FFF}, {429, 247, 0x00F701AD},
  };
  for (const PointCase& c : cases) {
    const intptr_t packed = packPointParam(c.x, c.y);
    EXPECT_EQ(static_cast<uint32_t>(packed), c.packed) << c.x << "," << c.y;
    // The cast in the comparison above drops any upper half of a 64-bit value. A sign-extended
    // result for (-1, -1) would pass there and is caught only here.
    EXPECT_GE(packed, 0) << "only the low 32 bits are used";
    EXPECT_EQ(pointParamX(packed), c.x);
    EXPECT_EQ(pointParamY(packed), c.y);
  }
}

TEST(PointParam, CoordinatesBeyondSixteenBitsWrapAsOnWindows) {
  // 40000 is 0x9C40, whose bit 15 is set, so it reads back as -25536. Likewise -40000 keeps the
  // low bits 0x63C0 and reads back as 25536.
  EXPECT_EQ(pointParamX(packPointParam(40000, 0)), 40000 - 65536);
  EXPECT_EQ(pointParamY(packPointParam(0, -40000)), -40000 + 65536);
}

TEST(WheelParam, CarriesASignedRotationBesideTheKeys) {
  // 120 is one wheel notch. 1 and -1 are there because a rotation has to survive without rounding
  // to whole notches.
  for (const int32_t rotation : {120, -120, 240, -360, 1, -1}) {
    const uintptr_t wParam = wheelParam(rotation, MouseKey::Shift | MouseKey::Left);
    EXPECT_EQ(wheelRotation(wParam), rotation);
    EXPECT_EQ(wParam & 0xFFFFu, MouseKey::Shift | MouseKey::Left);
  }
  EXPECT_EQ(wheelParam(-120, 0), 0xFF880000u) << "WM_MOUSEWHEEL's layout";
}

TEST(MessageNumbers, AreTheWindowsOnes) {
  EXPECT_EQ(static_cast<uint32_t>(Message::Create), 0x0001u);
  EXPECT_EQ(static_cast<uint32_t>(Message::Close), 0x0010u);
  EXPECT_EQ(static_cast<uint32_t>(Message::SetCursor), 0x0020u);
  EXPECT_EQ(static_cast<uint32_t>(Message::KeyDown), 0x0100u);
  EXPECT_EQ(static_cast<uint32_t>(Message::SysCommand), 0x0112u);
  EXPECT_EQ(static_cast<uint32_t>(Message::LButtonUp), 0x0202u);
  EXPECT_EQ(static_cast<uint32_t>(Message::RButtonUp), 0x0205u);
  // 1024 is 0x0400, WM_USER, where Windows starts the numbers left to applications.
  EXPECT_EQ(static_cast<uint32_t>(Message::TrayNotify), 1024u);
  EXPECT_EQ(static_cast<uint32_t>(Message::Command), 0x0111u);
  EXPECT_EQ(static_cast<uint32_t>(Message::MButtonUp), 0x0208u);
  EXPECT_EQ(static_cast<uint32_t>(Message::MouseWheel), 0x020Au);
  EXPECT_EQ(SysCommand::Minimize, 0xF020u);
  EXPECT_EQ(SysCommand::Close, 0xF060u);
  EXPECT_EQ(SysCommand::Restore, 0xF120u);
  // The high word is the mouse message, 0x0200, and the low word is 1, HTCLIENT, as WM_SETCURSOR
  // carries them.
  EXPECT_EQ(setCursorParam(Message::MouseMove), 0x02000001);
}

struct KeyCase {
  uint32_t keysym;
  uint32_t virtualKey;
};

TEST(KeyMap, MapsThePlayersKeysAndTheirNeighbours) {
  // Several keysyms may share one code: both cases of a letter give the capital, and Play and
  // Pause both give 0xB3. The keypad digits keep codes of their own, apart from the top row's.
  const std::vector<KeyCase> cases{
      {XK_a, 'A'},           {XK_z, 'Z'},          {XK_Z, 'Z'},           {XK_x, 'X'},
      {XK_b, 'B'},           {XK_0, '0'},          {XK_9, '9'},           {XK_Left, 0x25},
      {XK_Up, 0x26},         {XK_Right, 0x27},     {XK_Down, 0x28},       {XK_KP_Left, 0x25},
      {XK_KP_Down, 0x28},    {XK_space, 0x20},     {XK_Return, 0x0D},     {XK_KP_Enter, 0x0D},
      {XK_Escape, 0x1B},     {XK_BackSpace, 0x08}, {XK_Tab, 0x09},        {XK_Delete, 0x2E},
      {XK_Home, 0x24},       {XK_End, 0x23},       {XK_Prior, 0x21},      {XK_Next, 0x22},
      {XK_F1, 0x70},         {XK_F12, 0x7B},       {XK_KP_0, 0x60},       {XK_KP_9, 0x69},
      {XK_KP_Add, 0x6B},     {XK_KP_Subtract, 0x6D}, {XK_plus, 0xBB},     {XK_minus, 0xBD},
      {XK_Shift_L, 0x10},    {XK_Control_R, 0x11}, {XK_Caps_Lock, 0x14},  {XK_Num_Lock, 0x90},
      {XK_Scroll_Lock, 0x91}, {XK_Pause, 0x13},
      // The multimedia keys, as Windows numbers them.
      {XF86XK_AudioPlay, 0xB3}, {XF86XK_AudioPause, 0xB3}, {XF86XK_AudioStop, 0xB2},
      {XF86XK_AudioNext, 0xB0}, {XF86XK_AudioPrev, 0xB1}, {XF86XK_AudioRaiseVolume, 0xAF},
      {XF86XK_AudioLowerVolume, 0xAE}, {XF86XK_AudioMute, 0xAD},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(x11::virtualKeyFromKeysym(c.keysym), c.virtualKey) << std::hex << "keysym 0x" << c.keysym;
  }
}

TEST(KeyMap, KeysWithoutACodeGiveZero) {
  // XK_F13 directly follows XK_F12 in the keysym numbering, so it guards the upper end of the
  // function keys. 0 and 0xFFFFFFFF are the ends of the argument's range.
  for (const uint32_t keysym : {uint32_t{0}, uint32_t{XK_Alt_L}, uint32_t{XK_Super_L}, uint32_t{XK_F13},
                                uint32_t{XK_udiaeresis}, uint32_t{0xFFFFFFFF}, uint32_t{XK_VoidSymbol}}) {
    EXPECT_EQ(x11::virtualKeyFromKeysym(keysym), 0u) << std::hex << "keysym 0x" << keysym;
  }
}

}  // namespace
}  // namespace larkspin
