// The player commands and track loading.
#include "AppHarness.h"

#include <gmock/gmock.h>

namespace larkspin::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(AppTest, WithAnEmptyPlaylistTheTrackCommandsDoNothing) {
  startApp();
  ASSERT_TRUE(app->playlist.empty());
  for (int32_t id : {1, 2, 3, 4, 5}) app->runCommand(id);
  app->runCommand(PlayerCommand::PositionSlider, ClientPoint{100, 171});
  // Numbers that lead to no action, 0 and 12, have to pass through runCommand without reaching the
  // engine.
  app->runCommand(0);
  app->runCommand(12);
  // The single entry comes from start-up. Even a stop sent for a missing channel would show up as
  // a second one.
  EXPECT_THAT(audio.log, ElementsAre("init 1 44100"));
  EXPECT_EQ(app->currentTrack, 0u);
}

TEST_F(AppTest, WithAnEmptyPlaylistTheWindowCommandsStillWork) {
  startApp();
  app->runCommand(PlayerCommand::WebPage);
  EXPECT_THAT(platform.openedAddresses, ElementsAre("https://larkspin.example.org/larkspin"));
  app->runCommand(PlayerCommand::Minimise);
  EXPECT_TRUE(platform.showCommands.empty()) << "minimise is posted, not run at once";
  platform.runPosted();
  EXPECT_TRUE(platform.windowMinimised());
  app->runCommand(PlayerCommand::Close);
  EXPECT_TRUE(app->closing);
  EXPECT_EQ(app->fadeStep, -1);
  EXPECT_TRUE(platform.windowExists()) << "the first close only fades out";
  app->runCommand(PlayerCommand::Maximise);
  // Maximise during the fade-out does not call off the close but makes the fade steeper, from -1
  // to -5. The step is still negative, and that is what lets the next Close destroy the window.
  EXPECT_EQ(app->fadeStep, -5);
  app->runCommand(PlayerCommand::Close);
  EXPECT_FALSE(platform.windowExists()) << "a close while a fade-out runs destroys at once";
}

TEST_F(AppTest, AModuleLoadsAfterTheStreamAttemptFails) {
  addTrack("song.xm", {Kind::Module, 0x1'0000'0023});  // only the low 32 bits are kept
  startApp();
  // Each load tries the file as a stream first; handle 0 means failure, and the same file then
  // goes to the module loader. The end notice and the attributes are set on the new handle before
  // play, and the slide follows it. The "stop 0" in front is the release step running while no
  // channel is loaded yet.
  EXPECT_THAT(audio.log, ElementsAre("init 1 44100", "stop 0", "createStream song.xm -> 0", "loadModule song.xm -> 1",
                                     "notifyAtEnd 1", "setAttributes 1 0 0 -101", "play 1 restart", "slide 1 100 500"));
  // isStream records which loader took the file: 0 for the module loader.
  EXPECT_EQ(app->playlist[0].isStream, 0);
  EXPECT_EQ(app->playlist[0].length, 0x23u);
  EXPECT_EQ(app->channel, 1u);
}

// A disk's playlist stores each track's loudness gain: the engine gets it
// at every load, before the track is heard; a track without one, or with a
// broken line, is left at unity without a word.
TEST_F(AppTest, EachLoadHandsTheStoredGainToTheEngineBeforeTheTrackStarts) {
  addStreams({"quiet.ogg", "loud.ogg", "plain.ogg", "broken.ogg"});
  // The list decides the track order: quiet, loud, plain, broken. A gain line applies only to the
  // next file, so plain.ogg must not inherit the -2.5 of loud.ogg. The plus sign and the "dB" are
  // both optional, and the lines end in CR LF.
  std::ofstream(music.root() / "disk.m3u") << "#EXTM3U\r\n#LARKSPIN-GAIN:+9.50 dB\r\n#EXTINF:-1,Quiet\r\nquiet.ogg\r\n"
                                              "#LARKSPIN-GAIN:-2.5\r\nloud.ogg\r\nplain.ogg\r\n"
                                              "#LARKSPIN-GAIN:loud\r\nbroken.ogg\r\n";
  startApp();
  EXPECT_THAT(audio.log, ElementsAre("init 1 44100", "stop 0", "createStream quiet.ogg -> 1", "trackGain 1 9.50",
                                     "notifyAtEnd 1", "setAttributes 1 0 0 -101", "play 1 restart", "slide 1 100 500"));
  // Four steps lead from quiet.ogg through the other three and back to it. Each load takes a new
  // handle, so its second load is channel 5.
  for (int next = 0; next < 4; ++next) app->runCommand(PlayerCommand::Next);
  EXPECT_THAT(audio.calls("trackGain"), ElementsAre("trackGain 1 9.50", "trackGain 2 -2.50", "trackGain 5 9.50"))
      << "plain.ogg (3) and broken.ogg (4) play at unity; quiet.ogg gets its gain again when it comes round";
}

// --- A disk that keeps playing whatever is on it ------------------------------

// Puts a file the engine cannot load into the folder.
class BadTracksTest : public AppTest {
 protected:
  // The engine's file table gets no entry, so both the stream and the module attempt fail, while
  // the playlist still finds the file in the folder.
  void addBroken(const std::string& name) { std::ofstream(music.root() / name) << "junk"; }
  // Unlike a broken file, a silent one loads and gets a channel; the fake only knows that no sound
  // comes out of it.
  void addSilent(const std::string& name) {
    addTrack(name, {Kind::Stream, 1000});
    audio.silentFiles.insert(name);
  }
  // The stream attempt comes first for every file, so counting createStream counts each try to
  // load once, failed ones and modules included.
  [[nodiscard]] size_t loadsOf(const std::string& path) const { return audio.calls("createStream " + path).size(); }
};

TEST_F(BadTracksTest, NextAndPreviousLandOnTheNearestTrackThatLoads) {
  addStreams({"1.ogg"});
  addBroken("2.xm");
  addBroken("3.xm");
  addStreams({"4.ogg"});
  startApp();
  // From index 0 the search passes 1 and 2, which fail, and stops at 3. Previous takes the same
  // way back to 0, and a second Previous wraps from 0 straight to 3.
  app->runCommand(PlayerCommand::Next);
  EXPECT_EQ(app->currentTrack, 3u);
  EXPECT_NE(app->channel, kNoChannel);
  EXPECT_EQ(app->ticker.pendingTitle(), "4") << "the ticker names what really plays";
  app->runCommand(PlayerCommand::Previous);
  EXPECT_EQ(app->currentTrack, 0u);
  app->runCommand(PlayerCommand::Previous);
  EXPECT_EQ(app->currentTrack, 3u) << "back over the start, wrapping";
  EXPECT_EQ(app->playlist[1].isStream, 1) << "a failed load still marks the track";
}

TEST_F(BadTracksTest, TheEndOfATrackSkipsABrokenOneAndTheLoopGoesOn) {
  addStreams({"01 short.wav"});
  addBroken("02 broken.xm");
  addTrack("03 real.mod", {Kind::Module, 12});
  startApp();
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(app->currentTrack, 0u);
    // Each round has two ends: the one of track 0 passes over the broken track 1 to track 2, and
    // the one of track 2 wraps to 0. The failure does not strike the file from the list, so three
    // rounds make three tries.
    app->onTrackEnd(app->channel);
    EXPECT_EQ(app->currentTrack, 2u) << "round " << round;
    ASSERT_NE(app->channel, kNoChannel);
    EXPECT_EQ(app->ticker.pendingTitle(), "03 real");
    app->onTrackEnd(app->channel);
  }
  EXPECT_EQ(loadsOf("02 broken.xm"), 3u) << "tried once a round";
}

TEST_F(BadTracksTest, AStartOnABrokenTrackPlaysTheNextThatLoads) {
  addBroken("1.xm");
  addStreams({"2.ogg"});
  startApp();
  EXPECT_EQ(app->currentTrack, 1u);
  EXPECT_NE(app->channel, kNoChannel);
  EXPECT_EQ(app->ticker.pendingTitle(), "2");
  // A failed load on the way does not count as nothing to play, as long as the search ends on a
  // channel.
  EXPECT_FALSE(app->nothingToPlay());
}

TEST_F(BadTracksTest, WhenNothingLoadsEachTrackIsTriedOnceAndThePlayerStopsQuietly) {
  addBroken("1.xm");
  addBroken("2.xm");
  addBroken("3.xm");
  startApp();
  EXPECT_EQ(app->channel, kNoChannel);
  for (const char* name : {"1.xm", "2.xm", "3.xm"}) EXPECT_EQ(loadsOf(name), 1u) << name;
  EXPECT_TRUE(app->nothingToPlay()) << "the ticker says there are no tracks";
  // Fifty frames give a retry tied to the frame clock time to show itself; the count has to stay
  // at the three tries made at start-up.
  for (int frame = 0; frame < 50; ++frame) platform.tick();
  EXPECT_EQ(audio.calls("createStream").size(), 3u) << "no retry on its own";
  // A hand on next starts one new round, and only one.
  app->runCommand(PlayerCommand::Next);
  EXPECT_EQ(audio.calls("createStream").size(), 6u);
}

TEST_F(BadTracksTest, FilesThatPlayOutWithoutASoundEndTheRoundInsteadOfReloadingForever) {
  addSilent("1.wav");
  addSilent("2.wav");
  startApp();
  ASSERT_NE(app->channel, kNoChannel) << "a silent file loads";
  app->onTrackEnd(app->channel);
  EXPECT_EQ(app->currentTrack, 1u);
  ASSERT_NE(app->channel, kNoChannel);
  // Neither file fails to load, so only the missing sound can end the round. The end of 1.wav
  // leads to 2.wav; the end of 2.wav would lead back to 1.wav, which has already played out
  // silently, so the channel is given up. Otherwise the two would reload each other without end.
  app->onTrackEnd(app->channel);
  EXPECT_EQ(app->channel, kNoChannel) << "both had their chance: stop";
  EXPECT_EQ(loadsOf("1.wav"), 1u);
  EXPECT_EQ(loadsOf("2.wav"), 1u);
  EXPECT_TRUE(app->nothingToPlay());
}

TEST_F(BadTracksTest, ASilentFileBetweenRealTracksIsPassedAndTheLoopGoesOn) {
  addStreams({"1.ogg"});
  addSilent("2.wav");
  addStreams({"3.ogg"});
  startApp();
  // Three files make three ends a round, so nine ends are three full rounds and stop at 1.ogg
  // again. 2.wav is loaded once in each, and the tracks with sound around it keep the loop alive.
  for (int end = 0; end < 9; ++end) app->onTrackEnd(app->channel);
  EXPECT_NE(app->channel, kNoChannel);
  EXPECT_EQ(loadsOf("2.wav"), 3u);
  EXPECT_FALSE(app->nothingToPlay());
}

TEST_F(AppTest, WithoutASoundOutputTheTickerSaysSoAndNothingLoads) {
  addStreams({"a.ogg"});
  // This has to be set before startApp, because the engine is initialised during start-up.
  audio.initSucceeds = false;
  ::testing::internal::CaptureStderr();
  startApp();
  const std::string errors = ::testing::internal::GetCapturedStderr();
  // The whole captured text is compared, so the message must come once and with nothing else on
  // stderr.
  EXPECT_EQ(errors, "larkspin: the sound output could not be opened; the player stays silent.\n");
  EXPECT_EQ(app->ticker.pendingTitle(), "Sound Device Not Found");
  EXPECT_TRUE(audio.calls("createStream").empty());
  // The title is only pending after start-up. By the time the cover is fully shown it has become
  // the current one, and a title about missing tracks must not have replaced it although nothing
  // was loaded.
  toCover();
  EXPECT_EQ(app->ticker.currentTitle(), "Sound Device Not Found") << "not 'Tracks Not Found'";
}

TEST_F(AppTest, NextAndPreviousWrapAroundAndReleaseTheOldChannel) {
  addStreams({"1.ogg", "2.ogg", "3.ogg"});
  startApp();
  const ChannelHandle first = app->channel;
  // Start-up entries are dropped so that the log begins with the change of track.
  audio.log.clear();
  app->runCommand(PlayerCommand::Previous);
  EXPECT_EQ(app->currentTrack, 2u);
  EXPECT_FALSE(audio.live(first));
  // The old channel is released before the new file is opened. Both free calls are sent whatever
  // its kind, so this stream gets a freeModule too. The "stop 0" after them shows that the channel
  // was already reset when the load began. Only the first five entries matter here; those that
  // start the new track follow them.
  EXPECT_THAT(std::vector(audio.log.begin(), audio.log.begin() + 5),
              ElementsAre("stop 1", "freeStream 1", "freeModule 1", "stop 0", "createStream 3.ogg -> 2"));
  EXPECT_EQ(app->ticker.pendingTitle(), "3");
  app->runCommand(PlayerCommand::Next);
  EXPECT_EQ(app->currentTrack, 0u);
  app->runCommand(PlayerCommand::Next);
  EXPECT_EQ(app->currentTrack, 1u);
  EXPECT_EQ(audio.isActive(app->channel), kChannelPlaying);
}

TEST_F(AppTest, WithOneTrackNextAndPreviousReloadIt) {
  addStreams({"only.ogg"});
  startApp();
  for (const PlayerCommand command : {PlayerCommand::Next, PlayerCommand::Previous}) {
    // In a list of one, both directions wrap to index 0, but the track is still loaded afresh: a
    // new handle, the old one released, and the last play sent to the new one.
    const ChannelHandle before = app->channel;
    app->runCommand(command);
    EXPECT_EQ(app->currentTrack, 0u);
    EXPECT_NE(app->channel, before);
    EXPECT_FALSE(audio.live(before));
    EXPECT_EQ(audio.calls("play").back(), "play " + std::to_string(app->channel) + " restart");
  }
}

TEST_F(AppTest, PlayRestartsWithAFreshFadeInWhetherPlayingOrPaused) {
  addStreams({"a.ogg"});
  startApp();
  const ChannelHandle h = app->channel;
  audio.setPositionOf(h, 500);
  app->runCommand(PlayerCommand::Play);
  EXPECT_EQ(audio.positionOf(h), 0u);
  app->runCommand(PlayerCommand::Pause);
  app->runCommand(PlayerCommand::Play);
  EXPECT_EQ(app->channel, h) << "play keeps the loaded channel";
  EXPECT_EQ(audio.isActive(h), kChannelPlaying);
  // One play comes from start-up and two from the Play commands. Each has its own slide, while the
  // end notice belongs to the load and therefore stays at one.
  EXPECT_EQ(audio.calls("play").size(), 3u);
  EXPECT_EQ(audio.calls("slide").size(), 3u);
  EXPECT_EQ(audio.calls("notifyAtEnd").size(), 1u);
}

TEST_F(AppTest, PauseTogglesAndNeverStartsAStoppedTrack) {
  addStreams({"a.ogg"});
  startApp();
  const ChannelHandle h = app->channel;
  app->runCommand(PlayerCommand::Pause);
  EXPECT_EQ(audio.isActive(h), kChannelPaused);
  app->runCommand(PlayerCommand::Pause);
  EXPECT_EQ(audio.isActive(h), kChannelPlaying);
  EXPECT_EQ(audio.calls("play").back(), "play 1 resume");
  app->runCommand(PlayerCommand::Stop);
  audio.log.clear();
  // The channel is still loaded after Stop, so Pause has to go by its state: playing becomes
  // paused, paused resumes, and stopped is left alone. The empty log shows that no play was sent.
  app->runCommand(PlayerCommand::Pause);
  EXPECT_THAT(audio.log, IsEmpty());
  EXPECT_EQ(audio.isActive(h), kChannelStopped);
}

// The seeks are all the positions asked of the engine, in order, with the refused ones included.
struct SliderCase {
  int32_t releaseX;
  FakeAudioEngine::Kind kind;
  uint64_t length;
  std::vector<uint64_t> seeks;
};

class SliderTest : public AppTest, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(SliderTest, ReleaseSeeksToTheKnobsPlaceAndStepsBackWhenRefused) {
  const SliderCase& c = GetParam();
  addTrack(c.kind == Kind::Stream ? "t.ogg" : "t.xm", {c.kind, c.length});
  startApp();
  // Only x decides the place; a y of 500 is far from the slider and must make no difference.
  app->runCommand(PlayerCommand::PositionSlider, ClientPoint{c.releaseX, 500});
  std::vector<uint64_t> positions;
  for (const auto& seek : audio.seeks) positions.push_back(seek.position);
  EXPECT_EQ(positions, c.seeks);
}

// The knob's place is x - 8 - 65, held to 0..75, as a share of 75. So 73 gives 0 and -300 is held
// to it, while 148 gives the full length and 400 is held to that. A seek to the full length is
// refused, and the next try is at 0.99 of it: 990 of 1000, or 9.9 cut to 9 for a length of 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, SliderTest,
    ::testing::Values(SliderCase{73, FakeAudioEngine::Kind::Stream, 1000, {0}}, SliderCase{-300, FakeAudioEngine::Kind::Stream, 1000, {0}},
                      SliderCase{148, FakeAudioEngine::Kind::Module, 10, {10, 9}}, SliderCase{400, FakeAudioEngine::Kind::Module, 10, {10, 9}},
                      SliderCase{148, FakeAudioEngine::Kind::Stream, 1000, {1000, 990}},
                      // x 110 - 8 - 65 = 37 of 75
                      SliderCase{110, FakeAudioEngine::Kind::Stream, 7500, {3700}}));

TEST_F(AppTest, SliderWithoutAPointAndVolumeSliderDoNothing) {
  addStreams({"a.ogg"});
  startApp();
  audio.log.clear();
  // Without a point there is no place to seek to. The volume slider command leaves the engine
  // alone even when it has one.
  app->runCommand(PlayerCommand::PositionSlider);
  app->runCommand(PlayerCommand::VolumeSlider, ClientPoint{150, 130});
  EXPECT_THAT(audio.log, IsEmpty());
}

TEST_F(AppTest, ASeekThatIsRefusedDownToZeroLeavesThePosition) {
  addStreams({"a.ogg"});
  startApp();
  // With every seek refused, the stepping back has to run out by itself near 0, and the track must
  // stay at 400.
  audio.refuseSeek = [](ChannelHandle, uint64_t) { return true; };
  audio.setPositionOf(app->channel, 400);
  app->runCommand(PlayerCommand::PositionSlider, ClientPoint{148, 0});
  // 1.00, 0.99, ... down to about 0 (where the float steps land decides
  // whether a last try near 0 is made).
  EXPECT_GE(audio.seeks.size(), 100u);
  EXPECT_LE(audio.seeks.size(), 101u);
  EXPECT_LE(audio.seeks.back().position, 10u);
  EXPECT_EQ(audio.positionOf(app->channel), 400u);
}

TEST_F(AppTest, OnlyTheEndOfTheCurrentChannelAdvances) {
  addStreams({"a.ogg", "b.ogg"});
  startApp();
  const ChannelHandle first = app->channel;
  // An end notice names its channel, and one for a handle that is not the current one is ignored.
  app->onTrackEnd(first + 100);
  EXPECT_EQ(app->currentTrack, 0u);
  EXPECT_EQ(app->channel, first);
  app->onTrackEnd(first);
  EXPECT_EQ(app->currentTrack, 1u);
  // The same notice a second time is stale, since b.ogg now has its own channel. Acting on it
  // would cut that track off.
  app->onTrackEnd(first);
  EXPECT_EQ(app->currentTrack, 1u);
}

TEST_F(AppTest, CloseWithoutLayeredWindowsDestroysAtOnce) {
  platform.layeredWindows = false;
  addStreams({"a.ogg"});
  startApp();
  toCover();
  app->runCommand(PlayerCommand::Close);
  EXPECT_TRUE(app->closing);
  EXPECT_FALSE(platform.windowExists());
  // Without layered windows the fade-out is left out: the window goes while the scene is still the
  // cover, and the closing scene is never entered.
  EXPECT_EQ(app->scene, Scene::Cover);
}

TEST_F(AppTest, CloseDuringTheLogoEndsTheLogoAndASecondCloseLeadsToTheCredits) {
  addStreams({"a.ogg"});
  startApp();
  platform.tick(10);  // fading in
  app->runCommand(PlayerCommand::Close);
  EXPECT_TRUE(app->closing);
  EXPECT_EQ(app->fadeStep, -1);
  // Ten frames of fading in are undone by ten of fading out. Although closing is already set, the
  // end of this fade leads from the logo to the cover, which starts to fade in with step 1.
  platform.tick(10);
  EXPECT_EQ(app->scene, Scene::Cover);
  EXPECT_EQ(app->fadeStep, 1);
  toCover();
  app->runCommand(PlayerCommand::Close);
  EXPECT_EQ(app->fadeStep, -1);
  // From the fully shown cover, 32 frames are enough to take the level from 255 to 0, about 8 a
  // frame. This second fade-out leads to the closing scene, and the window stays open for it.
  platform.tick(32);
  EXPECT_EQ(app->scene, Scene::Postcover);
  EXPECT_TRUE(platform.windowExists());
}

}  // namespace
}  // namespace larkspin::testing
