// The keyboard: hotkeys, the seek keys with their dip, the master volume.
#include "AppHarness.h"

#include <gmock/gmock.h>

namespace larkspin::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Presses and releases keys on a started player and reads the outcome from the fake engine's
// channel states, slides, seeks and volume sets. A seek key first slides the track's volume down
// and then moves the position, or changes track when the step would pass an end; its release
// slides the volume back up. The master volume keys work apart from all this and need no track.
// Records are cleared after startApp where the start's own calls would confuse the check.
TEST_F(AppTest, HotkeysWorkInEveryScene) {
  addStreams({"a.ogg", "b.ogg"});
  startApp();
  struct Step {
    Scene scene;
    uint32_t key;
    uint32_t trackAfter;
  };
  // The steps build on each other: B goes from track 0 to 1, Z back to 0, B to 1 again. Setting
  // the scene directly avoids playing through the fades.
  for (const Step step : {Step{Scene::Prelogo, 'B', 1}, Step{Scene::Cover, 'Z', 0}, Step{Scene::Postcover, 'B', 1}}) {
    app->scene = step.scene;
    key(step.key);
    EXPECT_EQ(app->currentTrack, step.trackAfter) << "scene " << static_cast<int>(step.scene);
  }
  // Taken only after the track changes, so it belongs to the track now current.
  const ChannelHandle h = app->channel;
  key('C');
  EXPECT_EQ(audio.isActive(h), kChannelPaused);
  key('X');
  EXPECT_EQ(audio.isActive(h), kChannelPlaying);
  key('V');
  EXPECT_EQ(audio.isActive(h), kChannelStopped);
}

TEST_F(AppTest, AHotkeyLightsItsButton) {
  addStreams({"a.ogg"});
  startApp();
  key('B');
  // Read before any tick, because the glow fades with the frames. Button 4 is the one for next;
  // the rest must stay dark.
  for (const SkinButton& button : app->canvas->buttons()) EXPECT_EQ(button.glow, button.id == 4 ? 256 : 0);
}

TEST_F(AppTest, WhileClosingNoKeyActsButTheSeekKeyReleaseStillLiftsTheDip) {
  addStreams({"a.ogg", "b.ogg"});
  startApp();
  app->closing = true;
  audio.log.clear();
  // The letters are cast because a braced list in a range-for needs one common type, and the key
  // codes are uint32_t.
  for (uint32_t code : {uint32_t{'X'}, uint32_t{'B'}, VirtualKey::Right, VirtualKey::Up}) key(code);
  EXPECT_THAT(audio.log, IsEmpty());
  EXPECT_EQ(app->currentTrack, 0u);
  keyUp(VirtualKey::Left);
  // The release goes back to volume 100 over 200 ms. Without it, a seek key held while closing
  // begins would leave the track at the dipped volume.
  EXPECT_THAT(audio.log, ElementsAre("slide 1 100 200"));
  EXPECT_EQ(audio.slides.back(), (FakeAudioEngine::Slide{1, -1, 100, -1, 200}));
}

TEST_F(AppTest, OtherKeyReleasesAndAnEmptyPlaylistLeaveTheVolumeAlone) {
  startApp();
  keyUp(VirtualKey::Left);
  keyUp(VirtualKey::Right);
  EXPECT_THAT(audio.slides, IsEmpty());
  addStreams({"a.ogg"});
  // Rebuilding the list gives the player a track, so the silence that follows is due to the keys
  // being other ones, not to an empty playlist.
  app->buildPlaylist();
  keyUp(VirtualKey::Up);
  keyUp('B');
  EXPECT_THAT(audio.slides, IsEmpty());
}

TEST_F(AppTest, SeekKeysDipTheVolumeAndMoveFivePercent) {
  addStreams({"a.ogg"}, 2000);
  startApp();
  audio.setPositionOf(app->channel, 1000);
  audio.slides.clear();
  key(VirtualKey::Right);
  // The dip goes to volume 1, not 0, over 200 ms.
  EXPECT_EQ(audio.slides.back(), (FakeAudioEngine::Slide{1, -1, 1, -1, 200}));
  // Five percent of 2000 bytes is 100, so 1000 becomes 1100; the hair the step has over 0.05 is
  // lost when the result is cut to whole bytes.
  EXPECT_EQ(audio.positionOf(app->channel), 1100u);
  // The step is the single-precision 0.05, a hair above 0.05: from the
  // middle, back by one step lands just short of 900 bytes.
  audio.setPositionOf(app->channel, 1000);
  key(VirtualKey::Left);
  EXPECT_EQ(audio.positionOf(app->channel), 899u);
}

TEST_F(AppTest, ATenOrderModuleAtOrderZeroMovesToOrderOne) {
  addTrack("m.xm", {Kind::Module, 10});
  startApp();
  // The order sits in the low half and the row in the high half. Five percent of ten orders is
  // half an order, which cut to a whole number would stay at 0, yet the key must still reach order
  // 1.
  audio.setPositionOf(app->channel, 0x0005'0000);  // order 0, row 5
  key(VirtualKey::Right);
  EXPECT_THAT(audio.seeks, ElementsAre(FakeAudioEngine::Seek{1, 0}, FakeAudioEngine::Seek{1, 1}));
}

struct EdgeCase {
  uint32_t key;
  uint32_t startTrack;
  uint64_t position;  // of 1000 bytes
  uint32_t trackAfter;
};

class SeekEdgeTest : public AppTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(SeekEdgeTest, PastEitherEndTheTrackChangesAndStartsFromTheBeginning) {
  const EdgeCase& c = GetParam();
  addStreams({"1.ogg", "2.ogg", "3.ogg"});
  startApp();
  while (app->currentTrack != c.startTrack) app->runCommand(PlayerCommand::Next);
  audio.setPositionOf(app->channel, c.position);
  // Cleared after the position is set, so an empty list below means the key sought in neither the
  // old track nor the new one.
  audio.seeks.clear();
  key(c.key);
  EXPECT_EQ(app->currentTrack, c.trackAfter);
  EXPECT_THAT(audio.seeks, IsEmpty());
  EXPECT_EQ(audio.positionOf(app->channel), 0u);
  // The 500 ms slide comes last, after any 200 ms dip.
  EXPECT_EQ(audio.slides.back().ms, 500u) << "the new track fades in";
}

// A step is 50 of 1000 bytes: 970 would pass the end at 1020, and 30 would fall to -20. The last
// two cases wrap round the list, from 2 to 0 and from 0 to 2.
INSTANTIATE_TEST_SUITE_P(Cases, SeekEdgeTest,
                         ::testing::Values(EdgeCase{VirtualKey::Right, 0, 970, 1}, EdgeCase{VirtualKey::Left, 1, 30, 0},
                                           EdgeCase{VirtualKey::Right, 2, 980, 0},
                                           EdgeCase{VirtualKey::Left, 0, 30, 2}));

TEST_F(AppTest, ASeekKeyWithoutAChannelDoesNothing) {
  // Nothing the engine can load: the start ends with no channel.
  std::ofstream(music.root() / "a.ogg") << "junk";
  // With a second file in the list, a seek key that changed track would show in currentTrack.
  std::ofstream(music.root() / "b.ogg") << "junk";
  startApp();
  ASSERT_EQ(app->channel, kNoChannel);
  const uint32_t track = app->currentTrack;
  audio.log.clear();
  key(VirtualKey::Right);
  key(VirtualKey::Left);
  EXPECT_THAT(audio.log, IsEmpty());
  EXPECT_EQ(app->currentTrack, track);
}

struct VolumeCase {
  uint32_t before;
  uint32_t key;
  uint32_t after;
};

class VolumeKeyTest : public AppTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(VolumeKeyTest, UpAndDownMoveTheMasterVolumeByTenWithinRange) {
  const VolumeCase& c = GetParam();
  startApp();  // works with an empty playlist too
  audio.masterVolume = c.before;
  key(c.key);
  // Exactly one set is expected, even at a limit: Up at 100 sets 100 again.
  EXPECT_THAT(audio.volumeSets, ElementsAre(c.after));
}

// Up from kVolumeUnavailable gives 9, ten above minus one, and Down gives 0, so both results stay
// within 0 to 100.
INSTANTIATE_TEST_SUITE_P(Cases, VolumeKeyTest,
                         ::testing::Values(VolumeCase{95, VirtualKey::Up, 100}, VolumeCase{5, VirtualKey::Down, 0},
                                           VolumeCase{100, VirtualKey::Up, 100}, VolumeCase{50, VirtualKey::Down, 40},
                                           VolumeCase{kVolumeUnavailable, VirtualKey::Up, 9},
                                           VolumeCase{kVolumeUnavailable, VirtualKey::Down, 0}));

}  // namespace
}  // namespace larkspin::testing
