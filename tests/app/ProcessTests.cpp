// The player's process life: the exit status and the one line on standard
// error for each way a start can fail, and the lights given back every time.
#include "app/PlayerProcess.h"
#include "fakes/FakeAudioEngine.h"
#include "fakes/FakePlatform.h"
#include "platform/EmbeddedArchive.h"
#include "support/TempTree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace larkspin::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What one call of runPlayerProcess leaves for the tests to check: its exit status and the lines
// it wrote to standard error.
struct ProcessRun {
  int status = -1;
  std::vector<std::string> errorLines;
};

class ProcessTest : public ::testing::Test {
 protected:
  // For tests that vary only the archive: it keeps the other settings at their defaults and passes
  // the setup to the overload below. Tests that change a setting build the setup themselves.
  ProcessRun run(std::span<const std::byte> archive) {
    PlayerProcessSetup setup{platform, audio, archive, music.root().string()};
    return run(setup);
  }
  ProcessRun run(const PlayerProcessSetup& setup) {
    platform.maxTicks = 5;  // a normal run ends after a few frames
    ::testing::internal::CaptureStderr();
    // Googletest allows one capture of standard error at a time, so nothing may leave this
    // function between the start of the capture and the call that ends it. That is what lets one
    // test call run() several times.
    ProcessRun result;
    result.status = runPlayerProcess(setup);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    size_t start = 0;
    // Each newline ends one entry: "a\nb\n" is cut at 1 and 3 into "a" and "b", then the search
    // from 4 finds nothing. Silence gives no entries, and text after the last newline is not
    // counted.
    for (size_t end; (end = errors.find('\n', start)) != std::string::npos; start = end + 1)
      result.errorLines.push_back(errors.substr(start, end - start));
    return result;
  }

  // Googletest builds a new fixture for each test, so counts start afresh there, but several runs
  // within one test share these fakes and add to the same records.
  FakePlatform platform;
  FakeAudioEngine audio;
  TempTree music;
};

TEST_F(ProcessTest, ANormalRunEndsWithZeroAndSaysNothing) {
  music.file("a.ogg");
  audio.files["a.ogg"] = {FakeAudioEngine::Kind::Stream, 1000};
  const ProcessRun result = run(embeddedArchive());
  EXPECT_EQ(result.status, kExitNormal);
  EXPECT_THAT(result.errorLines, IsEmpty());
  EXPECT_THAT(platform.messageBoxes, IsEmpty());
  EXPECT_EQ(audio.calls("stop 1").size(), 1u) << "the sound is stopped when the window is gone";
  EXPECT_EQ(audio.slides.back(), (FakeAudioEngine::Slide{1, kKeepRate, kFadeOutAndStop, kKeepPan, 150}))
      << "a track still playing fades out first";
  EXPECT_EQ(platform.lightCloses, 1);
  // No other player runs here and the count is still 1: it counts the asking, not the success.
  EXPECT_EQ(platform.handOffs, 1);
}

TEST_F(ProcessTest, WhenAnotherPlayerRunsItTakesOverAndThisOneEndsWithZeroAtOnce) {
  platform.otherPlayerRunning = true;
  const ProcessRun result = run(embeddedArchive());
  EXPECT_EQ(result.status, kExitNormal);
  EXPECT_THAT(result.errorLines, IsEmpty());
  // The lights, the window and the sound are all untouched, so the hand-off has to be tried before
  // any of them is opened.
  EXPECT_EQ(platform.lightOpens, 0);
  EXPECT_TRUE(platform.createdWith.title.empty()) << "no window was made";
  EXPECT_THAT(audio.log, IsEmpty());
}

TEST_F(ProcessTest, OptingOutLeavesTheOtherPlayerAndTheLightsAlone) {
  platform.otherPlayerRunning = true;
  PlayerProcessSetup setup{platform, audio, embeddedArchive(), music.root().string()};
  setup.singleInstance = false;
  setup.keyboardLights = false;
  const ProcessRun result = run(setup);
  EXPECT_EQ(result.status, kExitNormal);
  EXPECT_EQ(platform.handOffs, 0);
  EXPECT_EQ(platform.lightOpens, 0);
  EXPECT_THAT(platform.lightWrites, IsEmpty()) << "not even the lock states at the end";
  // The status cannot show this, since a run handed over to another player also ends with
  // kExitNormal.
  EXPECT_FALSE(platform.createdWith.title.empty()) << "it ran";
}

// A remote that records what it saw of the player while it lived.
class RecordingRemote final : public MediaRemote {
 public:
  // Reads the state during construction and does not keep the controls; only the log is used
  // later.
  RecordingRemote(MediaControls& controls, std::vector<std::string>& log) : log_(log) {
    log_.push_back(controls.state().hasTracks ? "opened with tracks" : "opened");
  }
  ~RecordingRemote() override { log_.push_back("closed"); }

 private:
  // Belongs to the test and must outlive the remote, whose destructor still writes to it.
  std::vector<std::string>& log_;
};

TEST_F(ProcessTest, TheMediaRemoteLivesWhileThePlayerRuns) {
  std::vector<std::string> log;
  PlayerProcessSetup setup{platform, audio, embeddedArchive(), music.root().string()};
  setup.mediaRemote = [&log](MediaControls& controls) -> std::unique_ptr<MediaRemote> {
    return std::make_unique<RecordingRemote>(controls, log);
  };
  EXPECT_EQ(run(setup).status, kExitNormal);
  // An exact match: one remote is made and it is destroyed before runPlayerProcess returns. The
  // test puts no file in the folder, so the remote is expected to see no tracks.
  EXPECT_THAT(log, ElementsAre("opened", "closed"));
  EXPECT_FALSE(platform.createdWith.title.empty());
}

TEST_F(ProcessTest, AMissingArchiveIsShownAndSaidOnceAndEndsWithOne) {
  const ProcessRun result = run({});
  EXPECT_EQ(result.status, kExitCannotStart);
  EXPECT_THAT(result.errorLines, ElementsAre("larkspin: data.pak not found"));
  ASSERT_EQ(platform.messageBoxes.size(), 1u);
  EXPECT_EQ(platform.messageBoxes[0], std::make_pair(std::string("data.pak not found"), std::string("ERROR")));
  EXPECT_FALSE(platform.windowExists());
  EXPECT_THAT(audio.log, IsEmpty());
  EXPECT_EQ(platform.lightCloses, 1) << "the lights are given back on every way out";
}

TEST_F(ProcessTest, WithoutADisplayEachFailureIsOneLineOnStandardError) {
  platform.messageBoxesShow = false;
  const ProcessRun missing = run({});
  EXPECT_EQ(missing.status, kExitCannotStart);
  EXPECT_THAT(missing.errorLines, ElementsAre("larkspin: data.pak not found"));

  // With the archive supplied, the start gets as far as the window. This setting also holds for
  // the last run below.
  platform.createSucceeds = false;
  const ProcessRun noWindow = run(embeddedArchive());
  EXPECT_EQ(noWindow.status, kExitCannotStart);
  ASSERT_EQ(noWindow.errorLines.size(), 1u);
  EXPECT_THAT(noWindow.errorLines[0], ::testing::HasSubstr("window could not be created (is there a display?)"));

  // Where the system tells which step failed, the same line says it.
  platform.whyNoWindowText = "the X display could not be opened (DISPLAY=:9)";
  const ProcessRun toldWhy = run(embeddedArchive());
  // The whole line is compared, so the reason has to replace the question about a display, not
  // follow it.
  EXPECT_THAT(toldWhy.errorLines,
              ElementsAre("larkspin: The player's window could not be created: the X display could not be opened "
                          "(DISPLAY=:9)."));
}

TEST_F(ProcessTest, ADamagedSkinNamesTheFileAndEndsWithOne) {
  // Not empty, so the start gets past the "data.pak not found" answer and fails on a file it wants
  // from the archive.
  const std::array<std::byte, 16> junk{};  // no archive any format reads
  const ProcessRun result = run(junk);
  EXPECT_EQ(result.status, kExitCannotStart);
  ASSERT_EQ(result.errorLines.size(), 1u);
  EXPECT_THAT(result.errorLines[0], ::testing::HasSubstr("data/font_blk.afn"));
  EXPECT_EQ(platform.messageBoxes.size(), 1u);
  EXPECT_FALSE(platform.windowExists());
}

}  // namespace
}  // namespace larkspin::testing
