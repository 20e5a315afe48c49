// The player as the desktop's media controls see it and drive it.
#include "AppHarness.h"
#include "app/CoverArtFile.h"
#include "app/PlayerMediaControls.h"
#include "support/TempTree.h"

#include <gmock/gmock.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

namespace larkspin::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Reads the player's state and drives it through PlayerMediaControls, with the audio engine and
// the platform replaced by fakes. Each test starts the app first, then either takes a snapshot
// from state() or calls a command and looks at what reached the fakes: the audio log, the seeks,
// the volume sets or the window. Snapshots do not follow the player, so a test that changes
// something asks for a new one. The last tests build their own controls with a runtime folder,
// where the cover picture is kept as a file for as long as those controls live.
class MediaControlsTest : public AppTest {
 protected:
  // The controls are made on the first call and not in a constructor, because they bind to *app,
  // which startApp() must have set up before.
  PlayerMediaControls& controls() {
    if (!controls_) controls_ = std::make_unique<PlayerMediaControls>(*app, audio);
    return *controls_;
  }

 private:
  // As a member of the derived fixture this is destroyed before the base's app and audio, which it
  // was built on.
  std::unique_ptr<PlayerMediaControls> controls_;
};

TEST_F(MediaControlsTest, StateTellsTheTrackItsTimeStatusAndVolume) {
  addStreams({"First Song.ogg"}, 4000);
  addTrack("Second.xm", {Kind::Module, 20});
  startApp();
  audio.masterVolume = 70;
  // The position is on the scale of the stream's length, so 1000 of 4000 has to read as 1.0 s of
  // 4.0 s.
  audio.setPositionOf(app->channel, 1000);
  MediaState state = controls().state();
  EXPECT_TRUE(state.hasTracks);
  EXPECT_EQ(state.status, PlaybackStatus::Playing);
  EXPECT_EQ(state.trackIndex, 0u);
  EXPECT_EQ(state.title, "First Song");
  EXPECT_DOUBLE_EQ(state.lengthSeconds, 4.0);
  EXPECT_DOUBLE_EQ(state.positionSeconds, 1.0);
  EXPECT_TRUE(state.canSeek);
  EXPECT_EQ(state.volume, 70u);

  // Next makes the module the current track, so the Pause that follows applies to index 1 and not
  // to the stream.
  app->runCommand(PlayerCommand::Next);
  app->runCommand(PlayerCommand::Pause);
  state = controls().state();
  EXPECT_EQ(state.status, PlaybackStatus::Paused);
  EXPECT_EQ(state.trackIndex, 1u);
  EXPECT_EQ(state.title, "Second");
}

TEST_F(MediaControlsTest, WithNothingToPlayItCanDoNothingAndSaysSo) {
  startApp();
  // The volume knob on the cover rests at its right end for this same value; here it has to come
  // out as 0.
  audio.masterVolume = kVolumeUnavailable;
  const MediaState state = controls().state();
  EXPECT_FALSE(state.hasTracks);
  EXPECT_FALSE(state.canSeek);
  EXPECT_EQ(state.status, PlaybackStatus::Stopped);
  EXPECT_EQ(state.volume, 0u) << "the engine's error value is no volume";
  // Start-up has already logged its own engine calls, so the log is emptied before the four
  // commands are judged.
  audio.log.clear();
  controls().play();
  controls().playPause();
  controls().next();
  controls().seekTo(1.0);
  EXPECT_THAT(audio.log, IsEmpty());
}

TEST_F(MediaControlsTest, PlayAndPauseActOnlyWhereTheyMeanSomething) {
  addStreams({"a.ogg"});
  startApp();
  const ChannelHandle h = app->channel;
  // Without this the "play 1 restart" of the start would still be in the log and hide whether
  // play() added another.
  audio.log.clear();
  controls().play();
  EXPECT_THAT(audio.log, IsEmpty()) << "play while playing does not restart";
  controls().pause();
  EXPECT_EQ(audio.isActive(h), kChannelPaused);
  controls().pause();
  EXPECT_EQ(audio.isActive(h), kChannelPaused) << "pause does not resume";
  controls().play();
  EXPECT_EQ(audio.isActive(h), kChannelPlaying);
  EXPECT_EQ(audio.calls("play 1").back(), "play 1 resume") << "a paused track resumes";
  // play() picks between resume and restart by what happened to the channel before: after pause()
  // it goes on, after stop() it begins anew.
  controls().stop();
  controls().play();
  EXPECT_EQ(audio.calls("play 1").back(), "play 1 restart") << "a stopped track starts again";
}

TEST_F(MediaControlsTest, SeekToMovesByTheTracksOwnFractionAndIgnoresTimesOutsideIt) {
  addStreams({"a.ogg"}, 4000);  // 4 s
  startApp();
  audio.seeks.clear();
  // The time is turned into a fraction of the length and back into a position: 1.0 of 4.0 s is
  // 0.25, and 0.25 of 4000 is 1000. At 4.0 s the first try is 4000 and the second 0.99 * 4000 =
  // 3960.
  controls().seekTo(1.0);
  controls().seekTo(4.0);  // the very end: refused, then a hundredth earlier
  // NaN compares false with everything, so a check that merely rejects values below 0 or above the
  // length would let it through.
  for (const double outside : {-0.5, 4.5, std::nan("")}) controls().seekTo(outside);
  EXPECT_THAT(audio.seeks, ElementsAre(FakeAudioEngine::Seek{1, 1000}, FakeAudioEngine::Seek{1, 4000},
                                       FakeAudioEngine::Seek{1, 3960}));
}

TEST_F(MediaControlsTest, VolumeRaiseAndQuitReachThePlayer) {
  startApp();
  controls().setVolume(30);
  // Volumes above the top are cut, not refused: 250 arrives at the engine as 100.
  controls().setVolume(250);
  EXPECT_THAT(audio.volumeSets, ElementsAre(30u, 100u));
  // Minimising takes the window off the screen altogether, so raise() has to show it as well as
  // undo the minimising.
  platform.send(Message::SysCommand, SysCommand::Minimize, 0);
  ASSERT_FALSE(platform.windowVisible());
  controls().raise();
  EXPECT_TRUE(platform.windowVisible());
  EXPECT_FALSE(platform.windowMinimised());
  controls().quit();
  EXPECT_FALSE(platform.windowExists());
}

TEST_F(MediaControlsTest, TheDiskItsCoverAndTheTracksFileAreNamed) {
  addStreams({"First Song.ogg"});
  startApp();
  TempTree runtime;
  const std::filesystem::path art = runtime.root() / ("larkspin-cover-" + std::to_string(getpid()) + ".png");
  {
    // These controls are separate from controls() and get a folder for the cover. The block ends
    // them before the plain ones are asked for their state.
    PlayerMediaControls withArt(*app, audio, runtime.root());
    const MediaState state = withArt.state();
    EXPECT_EQ(state.album, app->identity.title);
    EXPECT_EQ(state.url, fileUrl((music.root() / "First Song.ogg").string()));
    EXPECT_EQ(state.artUrl, fileUrl(art.string()));
    ASSERT_TRUE(std::filesystem::exists(art));
    // The picture is the cover: a PNG of its size (IHDR's width and height
    // at bytes 16..23).
    std::ifstream in(art, std::ios::binary);
    std::vector<unsigned char> head(24);
    in.read(reinterpret_cast<char*>(head.data()), 24);
    in.close();  // Windows removes no file that is open
    // PNG stores both sizes as four bytes, highest first. The cover's 430 by 248 gives 0 0 1 174
    // and 0 0 0 248; the two leading zeros hold for any side below 65536.
    EXPECT_THAT(std::vector<unsigned char>(head.begin() + 16, head.end()),
                ElementsAre(0, 0, app->coverImage->width() >> 8, app->coverImage->width() & 0xFF, 0, 0,
                            app->coverImage->height() >> 8, app->coverImage->height() & 0xFF));
    // Written once: the next look does not write it again.
    std::filesystem::remove(art);
    // The address is unchanged although the file is gone, so it comes from what the controls kept
    // and not from a look at the disk.
    EXPECT_EQ(withArt.state().artUrl, state.artUrl);
    EXPECT_FALSE(std::filesystem::exists(art));
  }
  // Without a runtime folder there is no picture; the rest is as before.
  const MediaState plain = controls().state();
  EXPECT_TRUE(plain.artUrl.empty());
  EXPECT_EQ(plain.album, app->identity.title);
}

TEST_F(MediaControlsTest, TheCoverFileGoesWithTheControls) {
  startApp();
  TempTree runtime;
  std::filesystem::path art;
  {
    PlayerMediaControls withArt(*app, audio, runtime.root());
    ASSERT_FALSE(withArt.state().artUrl.empty()) << "the cover is there with nothing to play too";
    art = runtime.root() / ("larkspin-cover-" + std::to_string(getpid()) + ".png");
    ASSERT_TRUE(std::filesystem::exists(art));
  }
  // The temporary folder still exists at this point, so it is the end of the controls that removed
  // the file and not the clean-up of the folder.
  EXPECT_FALSE(std::filesystem::exists(art));
}

}  // namespace
}  // namespace larkspin::testing
