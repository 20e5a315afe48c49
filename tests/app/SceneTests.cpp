// The frame update: the scene sequence, fades, hidden frames, the knobs, the
// credits and the cursor.
#include "AppHarness.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>

namespace larkspin::testing {
namespace {

using ::testing::ElementsAre;

// Full scale on every bin: the glow channels fire and the lights flash.
std::array<float, kFftBins> loudSpectrum() {
  std::array<float, kFftBins> loud{};
  loud.fill(1.0f);
  return loud;
}

TEST_F(AppTest, TheLogoFadesInHoldsTwoHundredFramesAtFullAndFadesOut) {
  startApp();
  // A frame moves the fade by 8 times fadeStep, so 31 frames give 31 * 8 = 248.
  platform.tick(31);
  EXPECT_EQ(app->fadeLevel, 248);
  EXPECT_EQ(app->logoHoldFrames, 200);
  // 248 + 8 is cut to 255, and the hold starts counting in this same frame: 200 becomes 199.
  platform.tick();
  EXPECT_EQ(app->fadeLevel, 255);
  EXPECT_EQ(app->logoHoldFrames, 199);
  platform.tick(199);
  EXPECT_EQ(app->logoHoldFrames, 0);
  EXPECT_EQ(app->fadeStep, -1);
  // The fade out began after the hold ran to 0, so 255 - 31 * 8 = 7 is left, one frame short of
  // nothing.
  platform.tick(31);
  EXPECT_EQ(app->scene, Scene::Prelogo);
  EXPECT_EQ(app->fadeLevel, 7);
  // The presented pixels can be compared with the picture itself because the fade travels beside
  // them as opacity and is not mixed into them.
  const std::vector<uint32_t> logo(app->prelogoImage->pixels().begin(), app->prelogoImage->pixels().end());
  platform.tick();
  // The frame that reaches 0 still shows the logo; the next one the cover.
  EXPECT_EQ(app->scene, Scene::Cover);
  EXPECT_EQ(app->fadeStep, 1);
  EXPECT_EQ(platform.presents.back().opacity, 0);
  EXPECT_EQ(platform.presents.back().pixels, logo);
  platform.tick();
  EXPECT_NE(platform.presents.back().pixels, logo);
  EXPECT_EQ(platform.presents.back().opacity, 8);
  platform.tick(100);
  EXPECT_EQ(app->logoHoldFrames, 0) << "never reset";
}

TEST_F(AppTest, EveryDrawnFramePresentsWithTheFadeLevelAsOpacity) {
  startApp();
  // Counting from here leaves out whatever was presented during the start.
  const size_t atStart = platform.presents.size();
  platform.tick(3);
  ASSERT_EQ(platform.presents.size(), atStart + 3);
  // One step of 8 after the first frame and three of them, 24, after the third.
  EXPECT_EQ(platform.presents[atStart].opacity, 8);
  EXPECT_EQ(platform.presents[atStart + 2].opacity, 24);
  EXPECT_FALSE(platform.presents.back().opaque);
  // The one move on record comes from the start.
  EXPECT_EQ(platform.moves.size(), 1u) << "frames never move the window";
}

TEST_F(AppTest, AClickDuringTheFadeInSkipsTheLogo) {
  startApp();
  platform.tick(10);  // 80
  press({10, 10});
  // A step of -3 takes 24 from the level per frame, three times as fast as the fade that follows
  // the hold.
  EXPECT_EQ(app->fadeStep, -3);
  // No button lies under the click, yet the canvas holds the pointer: id 0 stands for a capture
  // without a button.
  EXPECT_EQ(app->canvas->capturedButtonId(), 0);
  EXPECT_TRUE(app->canvas->capturing());
  platform.tick(3);  // 56, 32, 8
  EXPECT_EQ(app->scene, Scene::Prelogo);
  // 8 - 24 falls below 0, and reaching 0 is what changes the scene.
  platform.tick();
  EXPECT_EQ(app->scene, Scene::Cover);
  // The hold counts down at full level, which the skipped logo never reached.
  EXPECT_EQ(app->logoHoldFrames, 200);
}

TEST_F(AppTest, MaximiseFadesToTheCreditsWhichStartAgainFromTheBottom) {
  startApp();
  toCover();
  // Any value far from the start will do; it shows that the scroll is set back and does not go on
  // from here.
  app->creditsScroll = 700;
  app->runCommand(PlayerCommand::Maximise);
  // Maximise fades with a step of -5, or 40 per frame, so the seventh frame is the one that passes
  // 0.
  platform.tick(6);  // 255 - 40 * 6 = 15
  EXPECT_EQ(app->scene, Scene::Cover);
  platform.tick();
  EXPECT_EQ(app->scene, Scene::Postcover);
  EXPECT_EQ(app->fadeStep, 1);
  // Restarted at the switch, and already drawn once in that frame.
  EXPECT_EQ(app->creditsScroll, 1);
  platform.tick();
  EXPECT_FALSE(app->canvas->enabled());
  EXPECT_FALSE(app->tickerVisible);
  EXPECT_EQ(app->creditsScroll, 2);
}

TEST_F(AppTest, AClickOutsideTheCreditsReturnsToTheCoverUnlessClosing) {
  startApp();
  toPostcover(false);
  // This point lies beside the credits. A press on them would take hold of them for dragging
  // instead.
  click({20, 20});
  EXPECT_EQ(app->fadeStep, -3);
  platform.tick(11);  // 255 - 24 * 11 < 0
  EXPECT_EQ(app->scene, Scene::Cover);
}

TEST_F(AppTest, WithClosingTheFadeOutOfTheCreditsEndsTheProgramWithTheSound) {
  addStreams({"a.ogg"});
  startApp();
  toCover();
  // Close does not destroy the window yet: it sets `closing` and starts a fade towards the
  // credits.
  platform.send(Message::Close);
  EXPECT_TRUE(app->closing);
  // At 8 per frame 255 needs 32 frames, since 31 * 8 = 248 is not enough. The 40 frames below
  // cover the fade in with a few to spare.
  platform.tick(32);
  ASSERT_EQ(app->scene, Scene::Postcover);
  platform.tick(40);
  ASSERT_EQ(app->fadeLevel, 255);
  audio.slides.clear();
  click({20, 20});
  // With `closing` set the click starts the slow fade of 8 per frame, where the same click
  // otherwise starts one of 24, and the sound slides out along with it.
  EXPECT_EQ(app->fadeStep, -1);
  EXPECT_THAT(audio.slides, ElementsAre(FakeAudioEngine::Slide{1, -1, -2, -101, 318}));
  platform.tick(32);
  EXPECT_EQ(app->fadeLevel, 0);
  EXPECT_TRUE(platform.windowExists());
  EXPECT_EQ(app->scene, Scene::Postcover);
  // The frame that reaches 0 leaves the window standing. The one after it finds the fade finished
  // and ends the program.
  platform.tick();
  EXPECT_FALSE(platform.windowExists());
  EXPECT_EQ(platform.trayRemovals, 1);
}

TEST_F(AppTest, HiddenOrMinimisedFramesAdvanceOnlyTheFade) {
  addStreams({"a.ogg"});
  startApp();
  // The level is full after 32 frames and the hold is under way: on the first pass it stands at
  // 191.
  platform.tick(40);
  for (const bool minimise : {false, true}) {
    const int32_t holdBefore = app->logoHoldFrames;
    const size_t presentsBefore = platform.presents.size();
    const size_t lightsBefore = platform.lightWrites.size();
    // The fade is turned round by hand before the hold is over, so that 0 is reached while the
    // window is out of sight.
    app->fadeStep = -1;
    if (minimise) platform.setMinimised(true);
    else platform.setVisible(false);
    // 40 frames of 8 are more than 255, so the level is at 0 well before the end and any scene
    // change would have had time to happen.
    platform.tick(40);
    EXPECT_EQ(app->fadeLevel, 0);
    EXPECT_EQ(app->scene, Scene::Prelogo) << "the scene waits";
    EXPECT_EQ(app->logoHoldFrames, holdBefore);
    EXPECT_EQ(platform.presents.size(), presentsBefore);
    EXPECT_EQ(platform.lightWrites.size(), lightsBefore);
    // Both are put back whichever one was changed, so that each pass leaves the window shown.
    platform.setMinimised(false);
    platform.setVisible(true);
    // The scene change that was due during the hidden time happens in the first visible frame.
    platform.tick();
    EXPECT_EQ(app->scene, Scene::Cover);
    // The second pass needs the logo at full level again, so the scene and the fade are set back
    // by hand and run in.
    app->scene = Scene::Prelogo;
    app->fadeStep = 1;
    platform.tick(40);
  }
}

TEST_F(AppTest, TheLightsAreNotWrittenWhileTheWindowIsHidden) {
  addStreams({"a.ogg"});
  startApp();
  platform.tick(5);  // silence: the lights rest
  // Taken after some silent frames, so that what is added later comes from the loud spectrum and
  // not from the lights settling.
  const size_t restingWrites = platform.lightWrites.size();
  audio.spectrum = loudSpectrum();
  platform.setVisible(false);
  platform.tick(20);
  EXPECT_EQ(platform.lightWrites.size(), restingWrites) << "a loud frame while hidden";
  platform.setVisible(true);
  platform.tick(20);
  EXPECT_GT(platform.lightWrites.size(), restingWrites) << "the same sound, shown, flashes the lights";
}

// A player hidden during a fade, with a key pressed and a spectrum that
// would flash the lights meanwhile, then shown again: with its clock resting
// while nothing can change, it shows the same frames as one whose clock
// never rested, and it presents nothing while hidden.
TEST_F(AppTest, AHiddenPlayerRestsItsClockAndShowsWhatItWouldHaveShown) {
  addStreams({"a.ogg", "b.ogg"});
  struct Shown {
    std::vector<uint32_t> pixels;
    uint8_t opacity = 0;
    Scene scene{};
    int32_t fadeLevel = 0;
    // How often the clock really fired and how often the player asked it to rest; the pictures
    // alone could not tell the two runs apart.
    int ticksFired = 0;
    int restsAsked = 0;
  };
  const auto play = [&](bool rest) {
    // Each run gets its own app, platform and engine, so both begin from the same state and
    // neither sees the other's counts.
    const auto own = startOwnPlayer();
    FakePlatform& shown = own->platform;
    // With false the fake clock keeps firing whatever the player asks, which makes that run the
    // one to compare with.
    shown.honourRest = rest;
    own->audio.spectrum = loudSpectrum();
    // Ten frames bring the level to 80, so the fade still has 22 frames to go when the window is
    // hidden.
    shown.tick(10);  // the logo is fading in
    shown.setVisible(false);
    const size_t presents = shown.presents.size();
    const size_t lights = shown.lightWrites.size();
    shown.tick(300);
    // The key arrives while the clock may be resting. The track change has to take effect all the
    // same, or the later frames would differ.
    shown.send(Message::KeyDown, 'B', kKeyDownParam);  // the next track
    shown.tick(300);
    EXPECT_EQ(shown.presents.size(), presents) << "presented while hidden";
    EXPECT_EQ(shown.lightWrites.size(), lights) << "the lights were written while hidden";
    shown.setVisible(true);
    std::vector<Shown> frames;
    // Two samples are kept: the very first frame after the window returns, and one 400 frames on,
    // where a state that had drifted apart would show.
    for (const int ticks : {1, 400}) {
      shown.tick(ticks);
      frames.push_back({shown.presents.back().pixels, shown.presents.back().opacity, own->app->scene,
                        own->app->fadeLevel, shown.ticksFired, shown.restsAsked});
    }
    return frames;
  };
  const std::vector<Shown> resting = play(true);
  const std::vector<Shown> running = play(false);
  EXPECT_GT(resting.back().restsAsked, 0);
  // The hidden time is 600 ticks and the fade needs about 22 of them, so a clock that rests has
  // room to save more than 500.
  EXPECT_LT(resting.back().ticksFired, running.back().ticksFired - 500) << "the clock did not rest";
  for (size_t i = 0; i < resting.size(); ++i) {
    SCOPED_TRACE(i == 0 ? "the first frame shown again" : "400 frames later");
    EXPECT_EQ(resting[i].scene, running[i].scene);
    EXPECT_EQ(resting[i].fadeLevel, running[i].fadeLevel);
    EXPECT_EQ(resting[i].opacity, running[i].opacity);
    EXPECT_TRUE(resting[i].pixels == running[i].pixels) << "the frame differs";
  }
}

// A shown window under other windows: the frame's rules all run (the
// lights flash, the ticker and the scenes go on) but nothing is presented;
// the first frame uncovered shows exactly what a window that was never
// covered shows then.
TEST_F(AppTest, ACoveredWindowPresentsNothingAndThenShowsTheCurrentFrameWhole) {
  addStreams({"a.ogg", "b.ogg"});
  struct Run {
    std::vector<uint32_t> pixels;
    size_t presentsWhileCovered = 0;
    size_t lightsWhileCovered = 0;
  };
  const auto play = [&](bool cover) {
    const auto own = startOwnPlayer();
    FakePlatform& shown = own->platform;
    // The logo takes 32 frames in, 199 more to hold and 32 out, 263 in all, and the cover another
    // 32 to reach full level. That is 295, so 320 is past every fade.
    shown.tick(320);  // the logo has gone and the cover shows
    own->audio.spectrum = loudSpectrum();
    shown.covered = cover;
    const size_t presents = shown.presents.size();
    const size_t lights = shown.lightWrites.size();
    shown.tick(150);
    shown.send(Message::KeyDown, 'B', kKeyDownParam);  // the next title comes in
    shown.tick(150);
    // The counts are taken before the window is uncovered, so the frame drawn below for the
    // comparison is not among them.
    Run run{{}, shown.presents.size() - presents, shown.lightWrites.size() - lights};
    shown.covered = false;
    shown.tick();
    run.pixels = shown.presents.back().pixels;
    return run;
  };
  // Both runs get the same ticks, key and sound, so the covering is the one difference between
  // them.
  const Run covered = play(true);
  const Run open = play(false);
  EXPECT_EQ(covered.presentsWhileCovered, 0u);
  EXPECT_GT(open.presentsWhileCovered, 0u);
  EXPECT_EQ(covered.lightsWhileCovered, open.lightsWhileCovered) << "the lights follow the music unseen too";
  EXPECT_GT(covered.lightsWhileCovered, 0u);
  EXPECT_TRUE(covered.pixels == open.pixels) << "the first frame uncovered is not the frame of the moment";
}

// --- Knobs --------------------------------------------------------------------

class KnobTest : public AppTest {
 protected:
  // A plain black cover, a red position knob and a green volume knob, so
  // that the knobs' places can be read off the frame.
  void useMarkedKnobs() {
    cover = makeSurface(430, 248, [](int32_t, int32_t) { return 0xFF000000u; });
    red = makeSurface(16, 11, [](int32_t, int32_t) { return 0xFFFF0000u; });
    green = makeSurface(16, 11, [](int32_t, int32_t) { return 0xFF00FF00u; });
    app->coverImage = &cover;
    // Without the pictures laid over the cover, nothing but the knobs can colour the frame.
    app->coverOverImage = nullptr;
    app->coverDataImage = nullptr;
    app->sliderImage = &red;
    app->volumeImage = &green;
    // Far outside the window, so that no button is drawn as hovered.
    pointAt({-1000, -1000});
  }
  // The leftmost column of row y whose pixel is mostly of the given channel.
  [[nodiscard]] int32_t knobAt(int32_t y, int shift) const {
    // The last presented frame is read, so a test has to tick after each change before it asks for
    // a knob.
    const auto& frame = platform.presents.back();
    for (int32_t x = 0; x < frame.width; ++x) {
      const uint32_t pixel = frame.pixels[static_cast<size_t>(y * frame.width + x)];
      const uint32_t wanted = (pixel >> shift) & 0xFF;
      // The top byte is dropped and the wanted channel masked out, which leaves the other two.
      // Shift 16 picks red and shift 8 green.
      const uint32_t others = (pixel & 0xFFFFFF) & ~(0xFFu << shift);
      if (wanted > 200 && others == 0) return x;
    }
    // No knob in this row; -1 cannot be mistaken for a column.
    return -1;
  }
  // Row 174 runs through button 9, which starts at y 171 and is 6 high, and row 134 through button
  // 10, which starts at 132.
  [[nodiscard]] int32_t positionKnob() const { return knobAt(174, 16); }
  [[nodiscard]] int32_t volumeKnob() const { return knobAt(134, 8); }

  // The app is handed the addresses of these, so they have to outlive useMarkedKnobs() and are
  // members for that reason.
  Surface cover, red, green;
};

TEST_F(KnobTest, ThePositionKnobFollowsThePlayingPosition) {
  addStreams({"a.ogg"}, 1000);
  startApp();
  toCover();
  useMarkedKnobs();
  struct Case {
    uint64_t position;
    int32_t x;
  };
  // The knob travels 75 columns from 65, rounded down: 500 of 1000 gives 37 and so 102, 999 gives
  // 74 and so 139. A position past the end stays at 140.
  for (const Case c : {Case{0, 65}, Case{500, 102}, Case{999, 139}, Case{1000, 140}, Case{5000, 140}}) {
    audio.setPositionOf(app->channel, c.position);
    platform.tick();
    EXPECT_EQ(positionKnob(), c.x) << "position " << c.position;
  }
}

TEST_F(KnobTest, AModuleKnobReadsTheOrderOnlyAndAnEmptyListRestsLeft) {
  addTrack("m.xm", {Kind::Module, 10});
  startApp();
  toCover();
  useMarkedKnobs();
  // The order is in the low 16 bits and the row above them. Read as one number this would be far
  // past the end and put the knob at 140.
  audio.setPositionOf(app->channel, 0x0030'0005);  // order 5, row 48
  platform.tick();
  // Order 5 of 10 is half of the 75 columns, rounded down to 37.
  EXPECT_EQ(positionKnob(), 65 + 37);
  app->playlist.clear();
  platform.tick();
  EXPECT_EQ(positionKnob(), 65);
}

TEST_F(KnobTest, AHeldPositionKnobFollowsThePointerWithoutSeeking) {
  addStreams({"a.ogg"}, 1000);
  startApp();
  toCover();
  useMarkedKnobs();
  const ClientPoint onStrip = pointOn(9);
  press(onStrip);
  ASSERT_EQ(app->canvas->capturedButtonId(), 9);
  // The knob is 16 wide and held by its middle, so pointer 100 puts its left edge at 92. The other
  // two pointers run past the ends and stop at 65 and 140.
  for (const auto& [pointerX, knobX] : std::vector<std::pair<int32_t, int32_t>>{{100, 92}, {-50, 65}, {900, 140}}) {
    // y 300 is below the window: once the knob is held, the pointer's height no longer matters.
    pointAt({pointerX, 300});
    platform.tick();
    EXPECT_EQ(positionKnob(), knobX);
  }
  EXPECT_TRUE(audio.seeks.empty());
}

TEST_F(KnobTest, TheVolumeKnobShowsAndWhileHeldSetsTheMasterVolume) {
  startApp();
  toCover();
  useMarkedKnobs();
  // Two steps of volume make one column, rounded up: 1 gives 131, and 99 and 100 both give 130 +
  // 50 = 180. A volume that cannot be read is drawn as full.
  for (const auto& [volume, x] :
       std::vector<std::pair<uint32_t, int32_t>>{{0, 130}, {1, 131}, {99, 180}, {100, 180}, {kVolumeUnavailable, 180}}) {
    audio.masterVolume = volume;
    platform.tick();
    EXPECT_EQ(volumeKnob(), x) << "volume " << volume;
  }
  audio.masterVolume = 50;
  press(pointOn(10));
  ASSERT_EQ(app->canvas->capturedButtonId(), 10);
  // Emptied after the press, so that the three values below come from the three frames alone.
  audio.volumeSets.clear();
  for (const int32_t pointerX : {148, 1000, -1000}) {
    pointAt({pointerX, 0});
    platform.tick();
  }
  // Pointer 148 less half a knob is 140, ten columns from the left end at 130, and two steps each
  // make 20. The far pointers are cut to 100 and 0.
  EXPECT_THAT(audio.volumeSets, ElementsAre(20u, 100u, 0u));
  EXPECT_EQ(volumeKnob(), 130);
}

// --- Credits --------------------------------------------------------------------

class CreditsTest : public AppTest {
 protected:
  // Much shorter than the skin's own picture of 1150 rows, but still higher than the 113 rows of
  // the window it scrolls through.
  static constexpr int32_t kHeight = 300;
  // A black closing scene and a credits picture whose only visible row is
  // `row`, so that the frame shows where that row is drawn.
  void useMarkedCredits(int32_t row) {
    black = makeSurface(430, 248, [](int32_t, int32_t) { return 0xFF000000u; });
    // Every other row has alpha 0, so the black scene shows through it.
    credits = makeSurface(254, kHeight, [row](int32_t, int32_t y) { return y == row ? 0xFFFFFFFFu : 0u; });
    app->postcoverImage = &black;
    app->postcoverOverImage = nullptr;
    app->postcoverDataImage = nullptr;
    app->creditsImage = &credits;
  }
  // The window rows lit in column 200.
  [[nodiscard]] std::vector<int32_t> litRows() const {
    const auto& frame = platform.presents.back();
    std::vector<int32_t> rows;
    for (int32_t y = 0; y < frame.height; ++y) {
      // The alpha byte is masked off, because opaque black must count as dark.
      if ((frame.pixels[static_cast<size_t>(y * frame.width + 200)] & 0xFFFFFF) != 0) rows.push_back(y);
    }
    return rows;
  }
  // The app points at these while it draws, so they are kept in the fixture.
  Surface black, credits;
};

TEST_F(CreditsTest, ImageRowKSitsAtWindowRow231MinusPPlusK) {
  startApp();
  toPostcover(false);
  struct Case {
    int32_t p;
    int32_t row;
    std::vector<int32_t> lit;
  };
  // Rows 119 to 231 are visible. With p 112 row 0 sits at 231 - 112 = 119, the topmost; with p 113
  // it would be at 118 and is gone. At p 0 nothing has come in yet, and at p 412 the last row,
  // 299, has left.
  for (const Case& c : std::vector<Case>{{1, 0, {230}},
                                         {0, 0, {}},
                                         {112, 0, {119}},
                                         {113, 0, {}},
                                         {113, 1, {119}},
                                         {113, 113, {231}},
                                         {200, 88, {119}},
                                         {299, 299, {231}},
                                         {300, 299, {230}},
                                         {411, 299, {119}},
                                         {412, 299, {}},
                                         {413, 299, {}}}) {
    // The lit row is part of the picture, so each case needs a new one.
    useMarkedCredits(c.row);
    app->creditsScroll = 2 * c.p + 1;  // half rows, rounded down
    platform.tick();
    EXPECT_EQ(litRows(), c.lit) << "p " << c.p << ", image row " << c.row;
    // A frame draws first and then adds one half row, so the credits climb one row every two
    // frames.
    EXPECT_EQ(app->creditsScroll, 2 * c.p + 2);
  }
}

TEST_F(CreditsTest, TheWindowIsFullFrom113AndStartsAgainAfterHPlus113) {
  startApp();
  toPostcover(false);
  // Here every row is lit, unlike in useMarkedCredits(), so that the frame shows how much of the
  // window is filled.
  black = makeSurface(430, 248, [](int32_t, int32_t) { return 0xFF000000u; });
  credits = makeSurface(254, kHeight, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
  app->postcoverImage = &black;
  app->postcoverOverImage = app->postcoverDataImage = nullptr;
  app->creditsImage = &credits;
  // 226 half rows are p = 113, the first place where the picture fills all rows from 119 to 231.
  app->creditsScroll = 226;
  platform.tick();
  std::vector<int32_t> full(113);
  for (int32_t i = 0; i < 113; ++i) full[static_cast<size_t>(i)] = 119 + i;
  EXPECT_EQ(litRows(), full);
  app->creditsScroll = 2 * (kHeight + 113) + 2;  // p = H + 114
  platform.tick();
  EXPECT_TRUE(litRows().empty());
  // p = 414 is past H + 113 = 413: the scroll goes back to 0, nothing is drawn, and the frame's
  // own step makes it 1.
  EXPECT_EQ(app->creditsScroll, 1);
}

TEST_F(CreditsTest, DraggingScrollsWithThePointerAndStopsAtZero) {
  startApp();
  toPostcover(false);
  useMarkedCredits(0);
  app->creditsScroll = 40;
  press({200, 150});
  ASSERT_TRUE(app->creditsDragging);
  EXPECT_EQ(app->creditsScrollAtGrab, 40);
  // The grab is kept in screen coordinates, hence the window's origin on top of the 150 inside the
  // window.
  EXPECT_EQ(app->creditsGrabY, origin().y + 150);
  pointAt({200, 140});  // up by 10: the credits move up by 10 rows
  platform.tick();
  // The scroll counts half rows, so 10 rows add 20 to the 40 at the grab; the last 1 is the
  // frame's usual step.
  EXPECT_EQ(app->creditsScroll, 40 + 20 + 1);
  // 250 rows below the grab would give 40 - 500, which is held at 0 before the frame adds its 1.
  pointAt({200, 400});
  platform.tick();
  EXPECT_EQ(app->creditsScroll, 1);
  release({200, 400});
  EXPECT_FALSE(app->creditsDragging);
}

// --- Cursor ------------------------------------------------------------------------

TEST_F(AppTest, OverTheCoverTheCursorChangesOnlyWhenTheHoveredButtonDoes) {
  startApp();
  toCover();
  // One frame with the pointer on no button settles the cursor, so that the list starts empty and
  // with nothing hovered.
  pointAt(pointOnNoButton());
  platform.tick();
  platform.cursors.clear();
  const ClientPoint play = pointOn(1);
  const ClientPoint stop = pointOn(2);
  for (const ClientPoint p : {play, play, stop, stop, pointOnNoButton(), pointOnNoButton()}) {
    pointAt(p);
    platform.tick();
  }
  // Going from play to stop sets the hand a second time although the shape is the same: the button
  // under the pointer decides, not the shape. Repeated points add nothing.
  EXPECT_THAT(platform.cursors, ElementsAre(PointerCursor::Hand, PointerCursor::Hand, PointerCursor::Arrow));
  EXPECT_EQ(app->cursorButton, 0);
}

TEST_F(AppTest, InTheCreditsSceneTheHandShowsOverTheCreditsOnEveryFrame) {
  startApp();
  toPostcover(false);
  platform.cursors.clear();
  for (const ClientPoint p : {ClientPoint{200, 150}, ClientPoint{200, 150}, ClientPoint{20, 20}}) {
    pointAt(p);
    platform.tick();
  }
  // Three frames give three entries, including a repeated hand, since this scene sets the cursor
  // without looking at what it was.
  EXPECT_THAT(platform.cursors, ElementsAre(PointerCursor::Hand, PointerCursor::Hand, PointerCursor::Arrow));
}

}  // namespace
}  // namespace larkspin::testing
