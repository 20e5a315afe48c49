// Start-up and shut-down: the skin table, the order of the start, failures
// that end the run cleanly, the end-of-track relay and the lights at exit.
#include "AppHarness.h"

#include "app/PlatformKeyboardLights.h"
#include "app/TrackEndRelay.h"
#include "app/WebAddress.h"

#include <gmock/gmock.h>

#include <thread>

namespace larkspin::testing {
namespace {

using ::testing::ElementsAre;

// Starts the player on fakes and checks what the start leaves behind, what stops it early and what
// the end gives back. Many tests let the fixture's startApp() bring the player up and then inspect
// the canvas, the window or the audio log. Those about the run itself build a PlayerApp and call
// run(), because they have to set a failure or a finished fade beforehand. The rest try the tray
// text, the hand-over of end-of-track notices between threads and the keyboard lights without a
// complete start.
TEST_F(AppTest, SkinImagesAndButtonsFollowTheTableOrder) {
  startApp();
  const SkinCanvas& canvas = *app->canvas;
  ASSERT_EQ(canvas.imageCount(), 22);
  struct Size {
    int32_t index, width, height;
  };
  // The button pictures among these are twice as high as their buttons: image 8 is 58 by 116 for a
  // button of 58 by 58, image 18 is 164 high for one of 82.
  for (const Size size : {Size{0, 512, 168}, Size{1, 430, 248}, Size{8, 58, 116}, Size{13, 117, 12},
                          Size{14, 68, 12}, Size{18, 74, 164}, Size{19, 16, 11}, Size{21, 254, 1150}}) {
    EXPECT_EQ(canvas.image(size.index).width(), size.width) << "image " << size.index;
    EXPECT_EQ(canvas.image(size.index).height(), size.height) << "image " << size.index;
  }
  // Addresses are compared, not contents: the app points into the canvas's own images, so these
  // pointers are good no longer than the canvas.
  EXPECT_EQ(app->font.sheet(), &canvas.image(0));
  EXPECT_EQ(app->coverImage, &canvas.image(1));
  EXPECT_EQ(app->coverDataImage, &canvas.image(3));
  EXPECT_EQ(app->prelogoImage, &canvas.image(4));
  EXPECT_EQ(app->postcoverDataImage, &canvas.image(7));
  EXPECT_EQ(app->sliderImage, &canvas.image(19));
  EXPECT_EQ(app->volumeImage, &canvas.image(20));
  EXPECT_EQ(app->creditsImage, &canvas.image(21));
  std::vector<std::vector<int32_t>> buttons;
  // The list is compared in order, and that order is the table's and not the ids': 1, 3, 2, 4 and
  // so on.
  for (const SkinButton& b : canvas.buttons()) buttons.push_back({b.id, b.imageIndex, b.x, b.y, b.width, b.height, b.hotkey});
  EXPECT_THAT(buttons, ElementsAre(ElementsAre(1, 8, 121, 181, 58, 58, 'X'), ElementsAre(3, 9, 163, 172, 34, 34, 'C'),
                                   ElementsAre(2, 10, 183, 152, 34, 34, 'V'), ElementsAre(4, 11, 95, 178, 34, 34, 'B'),
                                   ElementsAre(5, 12, 69, 178, 34, 34, 'Z'), ElementsAre(9, 13, 56, 171, 117, 6, 0),
                                   ElementsAre(10, 14, 129, 132, 68, 6, 0), ElementsAre(6, 15, 119, 19, 10, 18, 0),
                                   ElementsAre(7, 16, 129, 19, 10, 18, 0), ElementsAre(8, 17, 139, 19, 10, 18, 0),
                                   ElementsAre(11, 18, 162, 44, 74, 82, 0)));
  EXPECT_EQ(canvas.backBuffer().width(), 430);
  EXPECT_EQ(canvas.backBuffer().height(), 248);
}

TEST_F(AppTest, StartCreatesTheWindowThenOpensTheSoundThenPlaysTheFirstTrack) {
  addStreams({"01 first.ogg", "02 second.ogg"});
  bool windowAtInit = false;
  // The audio log knows nothing of windows, so the order between the two is caught from inside the
  // engine's init.
  audio.onInit = [&] { windowAtInit = platform.windowExists(); };
  startApp();
  EXPECT_TRUE(windowAtInit);
  EXPECT_EQ(platform.createdWith.width, 430);
  EXPECT_EQ(platform.createdWith.height, 248);
  EXPECT_EQ(platform.createdWith.title, "Larkspin[one]");
  EXPECT_EQ(platform.createdWith.className, "XPlayerByMorvenhal(MVH)");
  EXPECT_EQ(audio.initDevice, 1);
  EXPECT_EQ(audio.initFrequency, 44100u);
  ASSERT_EQ(app->playlist.size(), 2u);
  // The end notice is asked for before play, so even a very short track cannot finish unnoticed.
  // The slide to 100 comes after play and fades the track in.
  EXPECT_THAT(audio.log, ElementsAre("init 1 44100", "stop 0", "createStream 01 first.ogg -> 1", "notifyAtEnd 1",
                                     "setAttributes 1 0 0 -101", "play 1 restart", "slide 1 100 500"));
  EXPECT_EQ(audio.slides.back(), (FakeAudioEngine::Slide{1, -1, 100, -1, 500}));
  EXPECT_EQ(app->ticker.pendingTitle(), "01 first");
  EXPECT_EQ(app->scene, Scene::Prelogo);
  // No frame has run yet; the first one will bring the level to 8.
  EXPECT_EQ(app->fadeLevel, 0);
  EXPECT_EQ(app->fadeStep, 1);
}

TEST_F(AppTest, RunEndsWhenTheWindowIsGoneAndTearsTheCanvasDown) {
  addStreams({"a.ogg"});
  app = std::make_unique<PlayerApp>(platform, audio, files, music.root().string());
  // Starts as true so that the test also fails if the hook is never called.
  bool loopRunningAtInit = true;
  audio.onInit = [&] { loopRunningAtInit = app->running; };
  // The closing scene, faded out with `closing` set: the first frame ends
  // the program.
  app->scene = Scene::Postcover;
  app->closing = true;
  // The level is still 0, so with a step of -1 the fade counts as finished in the first frame.
  app->fadeStep = -1;
  // A limit for the case that the window does not go: the loop then ends anyway and the count of
  // ticks below tells.
  platform.maxTicks = 100;
  const RunResult result = app->run();
  EXPECT_EQ(result.outcome, RunOutcome::Finished);
  EXPECT_FALSE(loopRunningAtInit);
  EXPECT_EQ(platform.ticksFired, 1);
  EXPECT_FALSE(platform.windowExists());
  EXPECT_EQ(platform.trayRemovals, 1);
  EXPECT_EQ(app->canvas, nullptr);
  // The picture belonged to the canvas, so the pointer has to be cleared along with it.
  EXPECT_EQ(app->coverImage, nullptr);
  EXPECT_FALSE(app->running);
}

TEST_F(AppTest, NoWindowEndsTheRunWithoutSoundOrPlaylist) {
  addStreams({"a.ogg"});
  platform.createSucceeds = false;
  app = std::make_unique<PlayerApp>(platform, audio, files, music.root().string());
  const RunResult result = app->run();
  EXPECT_EQ(result.outcome, RunOutcome::NoWindow);
  // The window comes before the engine and the playlist, so a failure there leaves both untouched.
  EXPECT_TRUE(audio.log.empty());
  EXPECT_TRUE(app->playlist.empty());
  EXPECT_EQ(platform.ticksFired, 0);
}

TEST(SkinFailure, AMissingSkinFileEndsTheRunNamingTheFile) {
  FakePlatform platform;
  FakeAudioEngine audio;
  VirtualFileSystem files;  // nothing mounted
  PlayerApp app(platform, audio, files, ".");
  const RunResult result = app.run();
  EXPECT_EQ(result.outcome, RunOutcome::SkinMissing);
  // The font sheet is image 0 of the skin, so it is the first file to be missed.
  EXPECT_EQ(result.detail, "data/font_blk.afn");
  EXPECT_NE(describe(result).find("data/font_blk.afn"), std::string::npos);
  EXPECT_FALSE(platform.windowExists());
  EXPECT_TRUE(audio.log.empty());
}

TEST(TrayTip, TitleLineFeedAndAddressFitTheTipsHundredAndTwentyEightCharacters) {
  EXPECT_EQ(webAddress(), "https://larkspin.example.org/larkspin");
  EXPECT_EQ(trayTipText(builtInIdentity()), "Larkspin[one]\nhttps://larkspin.example.org/larkspin");
  const std::string tip = trayTipText({"Larkspin[one]", "https://" + std::string(200, 'h') + "/larkspin"});
  // One of the 128 places is for the ending zero. The title takes 13 and the line feed 1, which
  // leaves 113 for the address.
  EXPECT_EQ(tip.size(), 127u);
  EXPECT_TRUE(tip.starts_with("Larkspin[one]\nhttps://hhh"));
  // A cut never splits a character: "ö" (2 bytes) at bytes 126..127 goes whole.
  const std::string umlauts = trayTipText({std::string(126, 'a') + "\xC3\xB6", "https://x.org"});
  EXPECT_EQ(umlauts, std::string(126, 'a'));
}

TEST_F(AppTest, TrayIconCarriesTheTip) {
  startApp();
  EXPECT_THAT(platform.trayTips, ElementsAre("Larkspin[one]\nhttps://larkspin.example.org/larkspin"));
}

TEST_F(AppTest, EndOfTrackNoticesCrossToTheGuiThreadAndStopAtDetach) {
  addStreams({"a.ogg", "b.ogg"});
  // Shared ownership lets the relay and whoever uses its listener hold on to it together.
  const auto relay = std::make_shared<TrackEndRelay>(platform);
  // Registered before the start, so the first track is already opened with a listener in place.
  ASSERT_TRUE(audio.setEndListener(relay->listener()));
  startApp();
  const ChannelHandle first = app->channel;
  {
    // The attachment detaches when it is destroyed, so the end of this block is the detach that
    // the last checks rely on.
    const auto attachment = relay->attach(*app);
    std::thread mixer([&] { audio.fireEnd(first); });
    // After the join the notice is certain to have been sent, so an unchanged track means it is
    // waiting and not merely late.
    mixer.join();
    EXPECT_EQ(app->currentTrack, 0u) << "nothing may happen on the engine's thread";
    platform.runPosted();
    EXPECT_EQ(app->currentTrack, 1u);
    EXPECT_NE(app->channel, first);
    // A late notice of the replaced channel changes nothing.
    audio.fireEnd(first);
    platform.runPosted();
    EXPECT_EQ(app->currentTrack, 1u);
    audio.fireEnd(app->channel);  // queued, delivered after the detach
  }
  // The queued notice is still delivered, and it is the delivery that finds nobody attached.
  // Checking at the time of sending would not have been enough.
  EXPECT_EQ(platform.runPosted(), 1u);
  EXPECT_EQ(app->currentTrack, 1u);
}

TEST(LightsAtExit, TheLightsShowTheLockStatesAgain) {
  FakePlatform platform;
  ASSERT_TRUE(platform.openKeyboardLights());
  platform.lights = KeyboardLight::Scroll | 8;  // as the player last lit them, and a light we do not drive
  platform.locks = KeyboardLight::Num | KeyboardLight::Caps;
  restoreKeyboardLights(platform);
  // Must stop the test here, since back() on an empty list is undefined.
  ASSERT_FALSE(platform.lightWrites.empty());
  EXPECT_EQ(platform.lightWrites.back() & KeyboardLight::All, KeyboardLight::Num | KeyboardLight::Caps);
  // Scroll has gone out and the two lock lights are on, while bit 8 keeps the value it had.
  EXPECT_EQ(platform.lights, 8u | KeyboardLight::Num | KeyboardLight::Caps);
}

TEST(LightsAtExit, UnknownLockStatesLeaveTheLightsAlone) {
  FakePlatform platform;
  ASSERT_TRUE(platform.openKeyboardLights());
  platform.locks = std::nullopt;  // e.g. the display is gone
  restoreKeyboardLights(platform);
  // Unknown is not the same as all off: writing zeros here could put out the light of a lock that
  // is on.
  EXPECT_TRUE(platform.lightWrites.empty());
}

}  // namespace
}  // namespace larkspin::testing
