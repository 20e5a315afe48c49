// A start as a listener makes it: a file dropped on the player (it starts
// at that track), a playlist chosen (that list plays), the sound device
// that comes and goes (the ticker says so), a start of another disk (this
// player fades out and ends), and a window enlarged for a high-DPI screen
// (the pointer is read in the skin's pixels).
#include "AppHarness.h"
#include "app/PlayerProcess.h"

#include <gmock/gmock.h>

namespace larkspin::testing {
namespace {

using ::testing::ElementsAre;

TEST_F(AppTest, AChosenMusicFileIsTheTrackItStartsAt) {
  addStreams({"a.ogg", "b.ogg", "c.ogg"});
  app = std::make_unique<PlayerApp>(platform, audio, files, music.root().string());
  app->chosenStartFile = "b.ogg";
  ASSERT_EQ(app->start().outcome, RunOutcome::Finished);
  EXPECT_EQ(app->currentTrack, 1u);
  EXPECT_THAT(audio.calls("createStream"), ElementsAre("createStream b.ogg -> 1"));
  EXPECT_EQ(app->playlist.size(), 3u) << "the rest of the folder follows";
}

TEST_F(AppTest, AChosenFileTheFoldersListLeavesOutPlaysFirstAllTheSame) {
  addStreams({"a.ogg", "b.ogg"});
  music.file("disk.m3u", "a.ogg\n");
  app = std::make_unique<PlayerApp>(platform, audio, files, music.root().string());
  app->chosenStartFile = "b.ogg";
  ASSERT_EQ(app->start().outcome, RunOutcome::Finished);
  ASSERT_EQ(app->playlist.size(), 2u);
  EXPECT_EQ(app->playlist[0].path, "b.ogg");
  EXPECT_EQ(app->playlist[1].path, "a.ogg");
  EXPECT_EQ(app->currentTrack, 0u);
}

TEST_F(AppTest, AChosenPlaylistPlaysInPlaceOfTheFoldersOwn) {
  addStreams({"a.ogg", "b.ogg", "c.ogg"});
  music.file("1-all.m3u", "a.ogg\nb.ogg\nc.ogg\n");
  music.file("2-short.m3u", "#EXTINF:1,Sea\nc.ogg\n");
  app = std::make_unique<PlayerApp>(platform, audio, files, music.root().string());
  app->chosenPlaylist = "2-short.m3u";
  ASSERT_EQ(app->start().outcome, RunOutcome::Finished);
  ASSERT_EQ(app->playlist.size(), 1u);
  EXPECT_EQ(app->playlist[0].path, "c.ogg");
  EXPECT_EQ(app->playlist[0].title, "Sea");
}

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

TEST_F(AppTest, AnotherDiskStartingFadesSoundAndPictureOutTogetherAndEnds) {
  addStreams({"a.ogg"});
  startApp();
  toCover();
  audio.slides.clear();
  platform.send(Message::OtherDiskStarted);
  EXPECT_THAT(audio.slides, ElementsAre(FakeAudioEngine::Slide{1, kKeepRate, kFadeOutAndStop, kKeepPan, 318}));
  platform.tick(32);
  EXPECT_EQ(app->fadeLevel, 0);
  EXPECT_TRUE(platform.windowExists()) << "the last frame of the fade is drawn";
  platform.tick();
  EXPECT_FALSE(platform.windowExists());
}

TEST_F(AppTest, AnotherDiskStartingEndsAHiddenPlayerAtOnce) {
  addStreams({"a.ogg"});
  startApp();
  toCover();
  platform.setVisible(false);
  platform.send(Message::OtherDiskStarted);
  EXPECT_FALSE(platform.windowExists());
}

TEST_F(AppTest, OnAnEnlargedWindowThePointerIsReadInTheSkinsPixels) {
  addStreams({"a.ogg"});
  startApp();
  toCover();
  platform.scale = 2;
  const ClientPoint play = pointOn(static_cast<int32_t>(PlayerCommand::Play));
  // The screen pixel at twice the skin's point, and its neighbour in the
  // same block, both hover the play button.
  platform.pointer = {origin().x + 2 * play.x + 1, origin().y + 2 * play.y + 1};
  EXPECT_EQ(app->pointerClientPosition(), play);
  platform.tick();
  EXPECT_EQ(app->canvas->hoveredButtonId(), static_cast<int32_t>(PlayerCommand::Play));
}

TEST(ProcessDisk, TheHandOffIsToldTheDisk) {
  FakePlatform platform;
  FakeAudioEngine audio;
  TempTree music;
  platform.otherPlayerRunning = true;
  PlayerProcessSetup setup{platform, audio, {}, music.root().string()};
  setup.disk = "/media/disks/Night Songs";
  EXPECT_EQ(runPlayerProcess(setup), kExitNormal);
  EXPECT_THAT(platform.handOffDisks, ElementsAre("/media/disks/Night Songs"));
}

}  // namespace
}  // namespace larkspin::testing
