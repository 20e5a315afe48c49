// Where the keyboard class device cannot be opened (Wine has none), the
// lights are absent and every light operation fails quietly.
#include "platform/win32/KeyboardClassLights.h"
#include "platform/win32/Win32Platform.h"

#include <gtest/gtest.h>

namespace larkspin::win32 {
namespace {

TEST(KeyboardClassLights, AbsentDeviceLeavesNothingBehind) {
  Win32Platform platform;
  if (auto device = KeyboardClassLights::open()) GTEST_SKIP() << "this system lets us drive the lights";
  EXPECT_FALSE(platform.openKeyboardLights());
  EXPECT_FALSE(platform.queryKeyboardLights().has_value());
  EXPECT_FALSE(platform.setKeyboardLights(KeyboardLight::All));
  platform.closeKeyboardLights();
  std::array<char, 256> target{};
  EXPECT_EQ(QueryDosDeviceA("Kbd", target.data(), static_cast<DWORD>(target.size())), 0u)
      << "the device name is not left defined";
}

TEST(KeyboardClassLights, LockStatesFollowTheToggleBits) {
  // Only the three light bits can be set.
  EXPECT_EQ(lockKeyStates() & ~KeyboardLight::All, 0u);
}

}  // namespace
}  // namespace larkspin::win32
