// What a listener reaches for on a desktop: the media keys, Space and
// Escape, the wheel, and the player's pop-up menu.
#include "AppHarness.h"

#include <gmock/gmock.h>

namespace larkspin::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives a started player with key presses, wheel turns, mouse messages and tray notices, then
// reads what the fakes recorded: channel states, the audio log, volume sets and pop-up menus.
// Tests that need tracks add them before startApp, since the playlist is built from the folder at
// the start. Whatever the start or a scene change put in the audio log is cleared before the step
// under test. The helper below turns a recorded menu into its labels, so wording and order are
// compared in one expectation.
std::vector<std::string> labels(const FakePlatform::ShownMenu& menu) {
  std::vector<std::string> out;
  for (const MenuItem& item : menu.items) out.push_back(item.label);
  return out;
}

TEST_F(AppTest, PlayPauseKeysPauseResumeAndStartAStoppedTrack) {
  addStreams({"a.ogg"});
  startApp();
  const ChannelHandle h = app->channel;
  // Each key is pressed twice, to pause and then resume, so the second key also begins from a
  // playing channel. The handle can be taken once because neither press loads another track.
  for (const uint32_t code : {VirtualKey::MediaPlayPause, VirtualKey::Space}) {
    key(code);
    EXPECT_EQ(audio.isActive(h), kChannelPaused);
    key(code);
    EXPECT_EQ(audio.isActive(h), kChannelPlaying);
  }
  key('V');  // stop
  // Clearing here makes the first "play 1" entry below the one Space caused, not the one from the
  // start.
  audio.log.clear();
  key(VirtualKey::Space);
  EXPECT_EQ(audio.isActive(h), kChannelPlaying);
  EXPECT_EQ(audio.calls("play 1").front(), "play 1 restart") << "a stopped track plays from its start";
}

TEST_F(AppTest, MediaKeysRunTheirCommands) {
  addStreams({"1.ogg", "2.ogg", "3.ogg"});
  startApp();
  key(VirtualKey::MediaNextTrack);
  EXPECT_EQ(app->currentTrack, 1u);
  key(VirtualKey::MediaPrevTrack);
  key(VirtualKey::MediaPrevTrack);
  // From track 1 the first press goes back to 0; the second wraps to the last of three, index 2.
  EXPECT_EQ(app->currentTrack, 2u);
  key(VirtualKey::MediaStop);
  EXPECT_EQ(audio.isActive(app->channel), kChannelStopped);
  audio.masterVolume = 50;
  key(VirtualKey::VolumeUp);
  key(VirtualKey::VolumeDown);
  key(VirtualKey::VolumeDown);
  // Only sets made by the player are listed: 50 up to 60, then down to 50 and 40. The 50 assigned
  // directly above is not among them.
  EXPECT_THAT(audio.volumeSets, ElementsAre(60u, 50u, 40u));
}

TEST_F(AppTest, WhileClosingTheDesktopKeysAndTheWheelDoNothing) {
  addStreams({"a.ogg", "b.ogg"});
  startApp();
  toPostcover(true);
  audio.log.clear();
  // Taken after the closing scene has begun. Escape shows itself through the fade step, as the
  // next test has it, so an empty audio log alone would not prove it ignored.
  const int32_t fadeStep = app->fadeStep;
  for (const uint32_t code : {VirtualKey::MediaPlayPause, VirtualKey::Space, VirtualKey::MediaNextTrack,
                              VirtualKey::VolumeUp, VirtualKey::Escape}) {
    key(code);
  }
  platform.send(Message::MouseWheel, wheelParam(kWheelDelta, 0), 0);
  EXPECT_THAT(audio.log, IsEmpty());
  EXPECT_EQ(app->fadeStep, fadeStep);
}

TEST_F(AppTest, EscapeLeavesTheLogoAndTheCreditsAsAClickDoes) {
  addStreams({"a.ogg"});
  startApp();
  ASSERT_EQ(app->scene, Scene::Prelogo);
  key(VirtualKey::Escape);
  EXPECT_EQ(app->fadeStep, -3);
  toCover();
  key(VirtualKey::Escape);
  // A step of 1 is the cover still fading in or holding; had Escape acted, it would be -3 as in
  // the other two scenes.
  EXPECT_EQ(app->fadeStep, 1) << "the cover stays";
  toPostcover(false);
  key(VirtualKey::Escape);
  EXPECT_EQ(app->fadeStep, -3);
  // The bound of 200 ticks makes a scene that never changes fail the expectation below instead of
  // hanging the run.
  for (int i = 0; i < 200 && app->scene != Scene::Cover; ++i) platform.tick();
  EXPECT_EQ(app->scene, Scene::Cover);
}

struct WheelCase {
  uint32_t before;
  std::vector<int32_t> turns;  // rotations, kWheelDelta a notch
  // The volumes set, in order, one for each message that completes a notch or more; empty when no
  // notch is completed.
  std::vector<uint32_t> sets;
};

class WheelTest : public AppTest, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(WheelTest, EachWholeNotchMovesTheVolumeByTen) {
  const WheelCase& c = GetParam();
  startApp();
  audio.masterVolume = c.before;
  for (const int32_t turn : c.turns) {
    // Shift travels in the same parameter as the rotation, so the volume must follow the rotation
    // alone. The message is answered with 0 even when the turn is too small to change anything.
    EXPECT_EQ(platform.send(Message::MouseWheel, wheelParam(turn, MouseKey::Shift), 0), 0);
  }
  EXPECT_EQ(audio.volumeSets, c.sets);
}

// A double notch of 240 gives one set to 70, not 60 and then 70. At the ends 95 stops at 100 and 5
// at 0. The remainder survives a change of direction: 60, then 30, then 120 makes one notch, where
// dropping it at each reversal would give none.
INSTANTIATE_TEST_SUITE_P(Cases, WheelTest,
                         ::testing::Values(WheelCase{50, {120}, {60}}, WheelCase{50, {-120, -120}, {40, 30}},
                                           WheelCase{50, {240}, {70}}, WheelCase{95, {120}, {100}},
                                           WheelCase{5, {-120}, {0}},
                                           // A fine wheel: parts of a notch add up.
                                           WheelCase{50, {40, 40, 40}, {60}}, WheelCase{50, {60, -30, 90}, {60}},
                                           WheelCase{50, {119}, {}}));

TEST_F(AppTest, TheMenuOpensOnARightClickAndOnTheIconsMiddleButtonOnly) {
  addStreams({"a.ogg"});
  startApp();
  // The pointer is put far from the click's own 10, 10, so the check on the menu's place shows
  // that it opens at the pointer's screen position.
  platform.pointer = {700, 500};
  platform.mouse(Message::RButtonUp, 10, 10);
  ASSERT_EQ(platform.menus.size(), 1u);
  EXPECT_THAT(labels(platform.menus[0]), ElementsAre("Pause", "Next track", "Hide", "Quit"));
  EXPECT_EQ(platform.menus[0].at, (ScreenPoint{700, 500}));

  // For a tray notice the mouse message comes in the last argument. Pressing the middle button
  // opens nothing; its release does.
  platform.send(Message::TrayNotify, 0, static_cast<intptr_t>(Message::MButtonDown));
  EXPECT_EQ(platform.menus.size(), 1u);
  platform.send(Message::TrayNotify, 0, static_cast<intptr_t>(Message::MButtonUp));
  EXPECT_EQ(platform.menus.size(), 2u);
  EXPECT_TRUE(platform.showCommands.empty()) << "the middle button does not toggle the window";

  // Hidden and paused, the labels turn round.
  key('C');
  // The left button's release on the icon hides the window, which turns Hide into Show; the C key
  // before it turned Pause into Play.
  platform.send(Message::TrayNotify, 0, static_cast<intptr_t>(Message::LButtonUp));
  platform.send(Message::TrayNotify, 0, static_cast<intptr_t>(Message::MButtonUp));
  ASSERT_EQ(platform.menus.size(), 3u);
  EXPECT_THAT(labels(platform.menus[2]), ElementsAre("Play", "Next track", "Show", "Quit"));
}

TEST_F(AppTest, MenuChoicesGoThroughThePlayersCommands) {
  addStreams({"a.ogg", "b.ogg"});
  startApp();
  platform.mouse(Message::RButtonUp, 10, 10);
  ASSERT_EQ(platform.menus.size(), 1u);
  // Finds the item by label in the newest menu and sends its id as a command, so no ids are
  // written into the test. A missing label is recorded as a failure and the test goes on.
  const auto choose = [&](const std::string& label) {
    for (const MenuItem& item : platform.menus.back().items) {
      if (item.label == label) return platform.send(Message::Command, item.id, 0);
    }
    ADD_FAILURE() << "no item " << label;
    return intptr_t{-1};
  };
  EXPECT_EQ(choose("Pause"), 0);
  EXPECT_EQ(audio.isActive(app->channel), kChannelPaused);
  choose("Next track");
  EXPECT_EQ(app->currentTrack, 1u);
  choose("Hide");
  platform.runPosted();  // the minimise command posts its system command
  EXPECT_FALSE(platform.windowVisible());
  // A new menu is needed here: the first was made while the window was visible and offers Hide,
  // not Show.
  platform.mouse(Message::RButtonUp, 10, 10);
  choose("Show");
  EXPECT_TRUE(platform.windowVisible());
  EXPECT_FALSE(platform.windowMinimised());
  // An unknown id must not fall through to a real command such as Quit, hence the check that the
  // window still exists.
  platform.send(Message::Command, 999, 0);  // no such item
  EXPECT_TRUE(platform.windowExists());
  choose("Quit");
  EXPECT_FALSE(platform.windowExists()) << "quit ends at once, without the closing scene";
}

}  // namespace
}  // namespace larkspin::testing
