// The fake keeps the rules the core relies on from the real backends.
#include "fakes/FakePlatform.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace larkspin {
namespace {

using testing::FakePlatform;

struct Recorder {
  std::vector<Message> messages;
  // The returned procedure refers to both the recorder and the platform, so neither may go away
  // while it can still be called.
  WindowProc procFor(FakePlatform& platform) {
    return [this, &platform](Message m, uintptr_t w, intptr_t l) -> intptr_t {
      messages.push_back(m);
      if (m == Message::Create || m == Message::Destroy) {
        EXPECT_TRUE(platform.windowExists());
      }
      // Passing every message on is what makes the default actions happen. Without it a Close
      // would be recorded but would not destroy the window.
      return platform.defaultWindowProc(m, w, l);
    };
  }
};

TEST(FakePlatform, CreateAndDestroySendTheirMessagesWhileTheWindowExists) {
  FakePlatform platform;
  Recorder recorder;
  platform.setWindowProc(recorder.procFor(platform));
  ASSERT_TRUE(platform.createWindow({430, 248, "t", "c", true}));
  EXPECT_FALSE(platform.createWindow({430, 248, "t", "c", true})) << "one window only";
  EXPECT_TRUE(platform.windowVisible());
  EXPECT_EQ(platform.windowRect(), (ScreenRect{0, 0, 430, 248}));
  platform.destroyWindow();
  EXPECT_FALSE(platform.windowExists());
  // A single Create shows that the refused second window sent no message of its own.
  EXPECT_EQ(recorder.messages, (std::vector<Message>{Message::Create, Message::Destroy}));
  EXPECT_EQ(platform.send(Message::Close), 0) << "no window, no procedure";
}

TEST(FakePlatform, DefaultHandlingOfSystemCommandsFollowsWindows) {
  FakePlatform platform;
  Recorder recorder;
  platform.setWindowProc(recorder.procFor(platform));
  ASSERT_TRUE(platform.createWindow({10, 10, "t", "c", true}));
  platform.send(Message::SysCommand, SysCommand::Minimize);
  EXPECT_TRUE(platform.windowMinimised());
  platform.send(Message::SysCommand, SysCommand::Restore);
  EXPECT_FALSE(platform.windowMinimised());
  platform.send(Message::SysCommand, SysCommand::Close);  // -> Close -> destroy
  EXPECT_FALSE(platform.windowExists());
  // A message is recorded before its default handling runs, so nested sends appear in the order
  // they begin: the close command, then the Close it causes, then Destroy.
  EXPECT_EQ(recorder.messages, (std::vector<Message>{Message::Create, Message::SysCommand, Message::SysCommand,
                                                     Message::SysCommand, Message::Close, Message::Destroy}));
}

TEST(FakePlatform, PostsFromOtherThreadsRunInTheLoopAndTheLoopEndsWithTheWindow) {
  FakePlatform platform;
  std::vector<Message> seen;
  // This procedure does not call the default one, so the posted Minimize is only recorded.
  platform.setWindowProc([&](Message m, uintptr_t, intptr_t) -> intptr_t {
    seen.push_back(m);
    return 0;
  });
  int ticks = 0;
  platform.setTickCallback([&] {
    // The window goes away from inside a tick, and the loop must notice once the callback returns.
    // The count of exactly 5 shows that no further tick runs.
    if (++ticks == 5) platform.destroyWindow();
  });
  ASSERT_TRUE(platform.createWindow({10, 10, "t", "c", false}));
  // Joining before the loop starts means the message is already posted by then, so the order below
  // does not depend on thread timing.
  std::thread([&] { platform.postMessage(Message::SysCommand, SysCommand::Minimize, 0); }).join();
  platform.runUntilWindowGone();
  EXPECT_EQ(ticks, 5);
  EXPECT_EQ(seen, (std::vector<Message>{Message::Create, Message::SysCommand, Message::Destroy}));
}

TEST(FakePlatform, ARunawayLoopIsBounded) {
  FakePlatform platform;
  // Nothing here destroys the window, so this limit alone ends the loop. Without it the test would
  // hang.
  platform.maxTicks = 50;
  ASSERT_TRUE(platform.createWindow({10, 10, "t", "c", false}));
  platform.runUntilWindowGone();
  EXPECT_EQ(platform.ticksFired, 50);
}

TEST(FakePlatform, RecordsPresentsAndKeepsLightBitsItDoesNotDrive) {
  FakePlatform platform;
  ASSERT_TRUE(platform.createWindow({2, 1, "t", "c", true}));
  const std::vector<uint32_t> pixels{0xFF000000, 0x80102030};
  platform.present({pixels, 2, 1}, 77);
  platform.presentOpaque({pixels, 2, 1});
  // The view claims 3 pixels where the vector holds 2. It leaves no record, so the count below
  // stays at 2.
  platform.present({pixels, 3, 1}, 1);  // invalid: ignored
  ASSERT_EQ(platform.presents.size(), 2u);
  EXPECT_EQ(platform.presents[0].opacity, 77);
  EXPECT_EQ(platform.presents[0].pixels, pixels);
  EXPECT_TRUE(platform.presents[1].opaque);

  platform.lights = 8;  // a Kana light
  EXPECT_FALSE(platform.setKeyboardLights(1)) << "not open";
  ASSERT_TRUE(platform.openKeyboardLights());
  // Of the bits asked for, only Caps is taken and 16 is dropped. The 8 set beforehand survives
  // although the call does not name it, so the query gives 8 | Caps.
  EXPECT_TRUE(platform.setKeyboardLights(KeyboardLight::Caps | 16u));
  EXPECT_EQ(platform.queryKeyboardLights(), 8u | KeyboardLight::Caps);
  platform.closeKeyboardLights();
  // Once closed, a query gives no value rather than the last known lights.
  EXPECT_EQ(platform.queryKeyboardLights(), std::nullopt);
}

}  // namespace
}  // namespace larkspin
