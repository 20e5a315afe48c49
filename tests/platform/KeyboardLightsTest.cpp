// The kernel-LED light device against a stand-in tree laid out like
// /sys/class/leds, and the choice between devices.
#include "platform/linux/OpenKeyboardLights.h"
#include "platform/linux/SysfsKeyboardLights.h"
#include "support/TempTree.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace larkspin {
namespace {

using testing::TempTree;

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Two keyboards (input3 with all three lights and a kana light, input7 with
// Caps only), plus LEDs that are not keyboard lights.
class SysfsLights : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.file("input3::capslock/brightness", "0\n");
    tree.file("input3::capslock/trigger", "none kbd-scrolllock [kbd-capslock] kbd-numlock\n");
    tree.file("input3::numlock/brightness", "1\n");
    tree.file("input3::numlock/trigger", "[none] kbd-numlock\n");
    tree.file("input3::scrolllock/brightness", "0\n");
    tree.file("input3::kana/brightness", "1\n");
    tree.file("input7::capslock/brightness", "0\n");
    tree.file("phy0-led/brightness", "1\n");
    tree.file("tpacpi::kbd_backlight/brightness", "2\n");
    tree.file("inputX::capslock/brightness", "0\n");
    tree.file("input5::capslockish/brightness", "0\n");
  }
  [[nodiscard]] std::string brightness(std::string_view led) const {
    return readFile(tree.root() / led / "brightness");
  }
  TempTree tree;
};

TEST_F(SysfsLights, FindsOnlyKeyboardLockLights) {
  const auto lights = SysfsKeyboardLights::open(tree.root());
  ASSERT_NE(lights, nullptr);
  EXPECT_EQ(lights->ledCount(), 4u);
}

TEST_F(SysfsLights, QueryReadsTheFirstKeyboard) {
  const auto lights = SysfsKeyboardLights::open(tree.root());
  ASSERT_NE(lights, nullptr);
  EXPECT_EQ(lights->query(), KeyboardLight::Num);
  tree.file("input3::capslock/brightness", "255\n");
  tree.file("input7::capslock/brightness", "0\n");
  EXPECT_EQ(lights->query(), KeyboardLight::Num | KeyboardLight::Caps);
}

TEST_F(SysfsLights, SetWritesTheThreeLightsOfEveryKeyboardAndNothingElse) {
  const auto lights = SysfsKeyboardLights::open(tree.root());
  ASSERT_NE(lights, nullptr);
  EXPECT_TRUE(lights->set(KeyboardLight::Caps | KeyboardLight::Scroll | 8u));
  EXPECT_EQ(brightness("input3::capslock"), "1");
  EXPECT_EQ(brightness("input3::scrolllock"), "1");
  EXPECT_EQ(brightness("input3::numlock"), "0");
  EXPECT_EQ(brightness("input7::capslock"), "1");
  // Lights it does not drive keep their state.
  EXPECT_EQ(brightness("input3::kana"), "1\n");
  EXPECT_EQ(brightness("phy0-led"), "1\n");
  EXPECT_EQ(brightness("tpacpi::kbd_backlight"), "2\n");
  EXPECT_EQ(brightness("inputX::capslock"), "0\n");
  EXPECT_EQ(lights->query(), KeyboardLight::Caps | KeyboardLight::Scroll);
  EXPECT_TRUE(lights->set(0));
  EXPECT_EQ(lights->query(), 0u);
  EXPECT_EQ(brightness("input7::capslock"), "0");
}

TEST_F(SysfsLights, GivesTheTriggersBackWhenClosed) {
  {
    const auto lights = SysfsKeyboardLights::open(tree.root());
    ASSERT_NE(lights, nullptr);
    lights->set(0);
  }
  EXPECT_EQ(readFile(tree.root() / "input3::capslock/trigger"), "kbd-capslock");
  EXPECT_EQ(readFile(tree.root() / "input3::numlock/trigger"), "[none] kbd-numlock\n") << "none stays untouched";
}

TEST_F(SysfsLights, HandBackLightsTheLockedKeysAfterTheTriggersAndNeverWritesAZero) {
  const auto lights = SysfsKeyboardLights::open(tree.root());
  ASSERT_NE(lights, nullptr);
  lights->set(KeyboardLight::Num);  // as the player last showed them
  lights->handBack(KeyboardLight::Caps);
  EXPECT_EQ(readFile(tree.root() / "input3::capslock/trigger"), "kbd-capslock");
  EXPECT_EQ(brightness("input3::capslock"), "1");
  EXPECT_EQ(brightness("input7::capslock"), "1");
  // A 0 would drop the trigger just given back: unlocked keys are left to it.
  EXPECT_EQ(brightness("input3::numlock"), "1");
  EXPECT_EQ(brightness("input3::scrolllock"), "0");
}

TEST_F(SysfsLights, WithUnknownLockStatesTheHandBackOnlyRestoresTheTriggers) {
  auto lights = SysfsKeyboardLights::open(tree.root());
  ASSERT_NE(lights, nullptr);
  lights->set(0);
  tree.file("input3::capslock/trigger", "[none] kbd-capslock\n");  // as the kernel shows it after the 0
  lights->handBack(std::nullopt);
  EXPECT_EQ(readFile(tree.root() / "input3::capslock/trigger"), "kbd-capslock");
  EXPECT_EQ(brightness("input3::capslock"), "0");
  tree.file("input3::capslock/trigger", "changed by someone else");
  lights.reset();  // no second hand-back at destruction
  EXPECT_EQ(readFile(tree.root() / "input3::capslock/trigger"), "changed by someone else");
}

TEST_F(SysfsLights, AnUnreadableLightFailsTheQueryNotTheProcess) {
  const auto lights = SysfsKeyboardLights::open(tree.root());
  ASSERT_NE(lights, nullptr);
  tree.file("input3::numlock/brightness", "garbage");
  EXPECT_EQ(lights->query(), std::nullopt);
  std::filesystem::remove_all(tree.root() / "input3::scrolllock");
  EXPECT_FALSE(lights->set(KeyboardLight::Scroll));
  EXPECT_EQ(brightness("input7::capslock"), "0") << "the others are still written";
}

TEST(SysfsLightsOpen, NothingToDriveGivesNoDevice) {
  TempTree tree;
  EXPECT_EQ(SysfsKeyboardLights::open(tree.root()), nullptr) << "empty folder";
  EXPECT_EQ(SysfsKeyboardLights::open(tree.root() / "missing"), nullptr) << "no folder";
  tree.file("input1::capslock/other", "0\n");
  EXPECT_EQ(SysfsKeyboardLights::open(tree.root()), nullptr) << "no brightness file";
  tree.folder("input2::numlock/brightness");
  EXPECT_EQ(SysfsKeyboardLights::open(tree.root()), nullptr) << "brightness that cannot be written";
}

// What SysfsKeyboardLights::open finds in a child process that sees `root`
// as a read-only mount: its exit status is 0 for nothing, 1 for a device,
// 2 when it could not make the mount. The mount lives in the child's own
// mount namespace and ends with it; nothing else on the machine sees it.
int openOnReadOnlyMount(const std::filesystem::path& root) {
  const pid_t child = fork();
  if (child == 0) {
    const char* folder = root.c_str();
    const bool readOnly = unshare(CLONE_NEWNS) == 0 &&
                          mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                          mount(folder, folder, nullptr, MS_BIND, nullptr) == 0 &&
                          mount(nullptr, folder, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    _exit(!readOnly ? 2 : SysfsKeyboardLights::open(root) == nullptr ? 0 : 1);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The kernel lets nobody write the brightness of some lights; root writes a
// file whatever its mode, so for root the light is made read-only as a
// read-only file system.
TEST(SysfsLightsOpen, ReadOnlyBrightnessIsPassedOver) {
  TempTree tree;
  tree.file("input1::capslock/brightness", "0\n");
  ASSERT_NE(SysfsKeyboardLights::open(tree.root()), nullptr) << "writable, the light is driven";
  std::filesystem::permissions(tree.root() / "input1::capslock/brightness", std::filesystem::perms::owner_read);
  if (geteuid() != 0) {
    EXPECT_EQ(SysfsKeyboardLights::open(tree.root()), nullptr);
    return;
  }
  const int found = openOnReadOnlyMount(tree.root());
  ASSERT_NE(found, 2) << "root could not mount the tree read-only in a mount namespace of its own";
  EXPECT_EQ(found, 0) << (found == 1 ? "a light that cannot be written was taken" : "the child process failed");
}

// A device standing in for the display's keyboard control.
class StandInLights final : public KeyboardLightDevice {
 public:
  std::optional<uint32_t> query() override { return 7; }
  bool set(uint32_t) override { return true; }
};

TEST(OpenKeyboardLights, PrefersTheKernelThenFallsBackThenGivesUp) {
  TempTree tree;
  int fallbacks = 0;
  const KeyboardLightFactory fallback = [&fallbacks]() -> std::unique_ptr<KeyboardLightDevice> {
    ++fallbacks;
    return std::make_unique<StandInLights>();
  };
  auto device = openKeyboardLightDevice(tree.root(), fallback);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->query(), 7u) << "no kernel LEDs: the fallback";
  EXPECT_EQ(fallbacks, 1);

  tree.file("input0::capslock/brightness", "1\n");
  device = openKeyboardLightDevice(tree.root(), fallback);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->query(), KeyboardLight::Caps) << "kernel LEDs win";
  EXPECT_EQ(fallbacks, 1);

  EXPECT_EQ(openKeyboardLightDevice(tree.root() / "missing", nullptr), nullptr);
  EXPECT_EQ(openKeyboardLightDevice(tree.root() / "missing", [] { return std::unique_ptr<KeyboardLightDevice>(); }),
            nullptr);
}

}  // namespace
}  // namespace larkspin
