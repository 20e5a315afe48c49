// A start as a listener makes it: the sound device that comes and goes
// (the ticker says so).
#include "AppHarness.h"

#include <gmock/gmock.h>

namespace larkspin::testing {
namespace {

using ::testing::ElementsAre;

TEST_F(AppTest, WithoutASoundDeviceTheTickerSaysSoUntilOneComes) {
  addStreams({"a.ogg"});
  audio.outputPresent = false;
  startApp();
  EXPECT_EQ(app->ticker.pendingTitle(), kNoSoundTitle);
  EXPECT_EQ(app->channel, 1u) << "the track is loaded and waits for a device";
  platform.tick(5);
  EXPECT_EQ(app->ticker.pendingTitle(), kNoSoundTitle);
  audio.outputPresent = true;  // headphones plugged in
  platform.tick();
  EXPECT_EQ(app->ticker.pendingTitle(), "a");
  audio.outputPresent = false;  // and out again
  platform.tick();
  EXPECT_EQ(app->ticker.pendingTitle(), kNoSoundTitle);
  app->runCommand(PlayerCommand::Next);
  EXPECT_EQ(app->ticker.pendingTitle(), kNoSoundTitle) << "a new track does not hide that nothing is heard";
}

}  // namespace
}  // namespace larkspin::testing
