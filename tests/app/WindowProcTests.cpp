// The window procedure: creation, mouse input, window commands, the tray.
#include "AppHarness.h"

#include <gmock/gmock.h>

namespace larkspin::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// With layered windows the window is visible from creation but presented at opacity 0, so it is on
// screen without being seen until the fade-in raises it.
TEST_F(AppTest, ALayeredWindowStartsTransparentAtTheScreenCentre) {
  startApp();
  EXPECT_TRUE(platform.createdWith.visibleAtCreation);
  ASSERT_EQ(platform.presents.size(), 1u);
  EXPECT_EQ(platform.presents[0].opacity, 0);
  EXPECT_FALSE(platform.presents[0].opaque);
  const auto cover = app->coverImage->pixels();
  EXPECT_EQ(platform.presents[0].pixels, std::vector<uint32_t>(cover.begin(), cover.end()));
  // The cover is 430 by 248, so on a 1280 by 1024 screen the one move goes to (425, 388).
  // ElementsAre also fails on a second move.
  EXPECT_THAT(platform.moves, ElementsAre(ScreenPoint{(1280 - 430) / 2, (1024 - 248) / 2}));
  EXPECT_TRUE(platform.shapes.empty()) << "the soft edges stay";
  // Clicks on the cover's fully transparent pixels pass to what lies below.
  EXPECT_THAT(platform.inputShapes,
              ElementsAre(opaqueRowRuns({cover, app->coverImage->width(), app->coverImage->height()})));
  EXPECT_EQ(app->ticker.tickerHoldFrames(), 200);
  EXPECT_THAT(platform.cursors, ElementsAre(PointerCursor::Arrow));
  // The back buffer holds the cover until the first frame.
  const auto back = app->canvas->backBuffer().pixels();
  // The four-iterator form compares the lengths too, so a back buffer of another size than the
  // cover fails here.
  EXPECT_TRUE(std::equal(back.begin(), back.end(), cover.begin(), cover.end()));
}

TEST_F(AppTest, AShapedWindowIsCutToTheCoverAndShownOpaque) {
  platform.layeredWindows = false;
  // The free space is 595 by 521, and integer division turns 297.5 and 260.5 into the (297, 260)
  // expected below.
  platform.screen = {1025, 769};  // odd sizes: the centre truncates
  startApp();
  // Without layering there is no opacity 0 to hide behind, so the window is created hidden and an
  // explicit Show command brings it up.
  EXPECT_FALSE(platform.createdWith.visibleAtCreation);
  ASSERT_EQ(platform.presents.size(), 1u);
  EXPECT_TRUE(platform.presents[0].opaque);
  EXPECT_THAT(platform.moves, ElementsAre(ScreenPoint{297, 260}));
  ASSERT_EQ(platform.shapes.size(), 1u);
  EXPECT_EQ(platform.shapes[0],
            opaqueRowRuns({app->coverImage->pixels(), app->coverImage->width(), app->coverImage->height()}));
  EXPECT_FALSE(platform.shapes[0].empty());
  EXPECT_TRUE(platform.inputShapes.empty()) << "input follows the window's own shape";
  EXPECT_THAT(platform.showCommands, ElementsAre(ShowCommand::Show));
  EXPECT_TRUE(platform.windowVisible());
  // Later frames must stay opaque as well, not just the first present.
  platform.tick(5);
  EXPECT_TRUE(platform.presents.back().opaque);
}

TEST_F(AppTest, TheWindowIsCentredOnThePrimaryMonitor) {
  platform.screen = {1920, 1080};
  // The monitor's own corner is added to the centring offset: x is 1280 + 745 = 2025 and y is -200
  // + 416 = 216. Leaving the corner out would put the window on another monitor.
  platform.screenTopLeft = {1280, -200};  // right of a 1280-wide monitor, raised
  startApp();
  EXPECT_THAT(platform.moves, ElementsAre(ScreenPoint{1280 + (1920 - 430) / 2, -200 + (1080 - 248) / 2}));
}

TEST_F(AppTest, AButtonActsOnlyWhenReleasedOverItself) {
  addStreams({"a.ogg", "b.ogg"});
  startApp();
  toCover();
  const ClientPoint next = pointOn(4);
  const ClientPoint play = pointOn(1);
  const ClientPoint stop = pointOn(2);
  press(play);
  EXPECT_EQ(app->canvas->capturedButtonId(), 1);
  EXPECT_TRUE(app->canvas->capturing());
  EXPECT_TRUE(platform.hasCapture());
  // Cleared after the press, so that whatever is logged from here on comes from the two releases.
  audio.log.clear();
  // Play was pressed, so a release over stop must run neither of the two. The second release
  // arrives with nothing pressed and must do nothing either.
  release(stop);
  release(pointOnNoButton());
  EXPECT_THAT(audio.log, IsEmpty());
  EXPECT_FALSE(app->canvas->capturing());
  EXPECT_FALSE(platform.hasCapture());
  press(next);
  release(next);
  EXPECT_EQ(app->currentTrack, 1u);
  // The press captures no button, so the later release over next finds no matching id and the
  // track stays at 1.
  press(pointOnNoButton());
  release(next);
  EXPECT_EQ(app->currentTrack, 1u) << "a press on no button runs nothing";
}

// Once pressed, the slider keeps the mouse until release and clamps the point to its own range.
// The module has length 10, so the ends are positions 0 and 9.
TEST_F(AppTest, ThePositionSliderSeeksWhereverItIsReleased) {
  addTrack("m.xm", {Kind::Module, 10});
  startApp();
  toCover();
  press(pointOn(9));
  // Drops any seek made by the press itself, leaving those from the release.
  audio.seeks.clear();
  // Released far left of the window: x is negative in the message.
  pointAt({-200, 500});
  // Coordinates are packed as signed values. Read back as unsigned, -200 would become a large x
  // and seek to the far right end instead of 0.
  platform.send(Message::LButtonUp, 0, packPointParam(-200, 500));
  EXPECT_THAT(audio.seeks, ElementsAre(FakeAudioEngine::Seek{1, 0}));
  press(pointOn(9));
  release({2000, -40});
  EXPECT_THAT(audio.seeks.back(), (FakeAudioEngine::Seek{1, 9}));
}

// The window position is the start position plus the cursor's distance from the point grabbed,
// both stored at the press. Nothing is summed up from move to move, so rounding or lost moves
// can't make the window drift.
TEST_F(AppTest, DraggingTheCoverMovesTheWindowByTheCursorsDisplacement) {
  startApp();
  toCover();
  const ScreenPoint start{origin().x, origin().y};
  press(pointOnNoButton());
  const ScreenPoint grabbed = platform.pointer;
  EXPECT_EQ(app->dragCursorStart, grabbed);
  EXPECT_EQ(app->dragWindowStart, start);
  // The second delta is also measured from the grab point: the window ends at start + (-500, 300),
  // not at the sum of both deltas.
  for (const ScreenPoint delta : {ScreenPoint{37, -12}, ScreenPoint{-500, 300}}) {
    platform.pointer = {grabbed.x + delta.x, grabbed.y + delta.y};
    // The message's point is 0 on purpose: the drag reads the cursor's screen position from the
    // platform. Client coordinates would shift along with the window being moved.
    platform.send(Message::MouseMove, MouseKey::Left, 0);
    EXPECT_EQ(platform.moves.back(), (ScreenPoint{start.x + delta.x, start.y + delta.y}));
  }
  release({0, 0});
  const size_t moves = platform.moves.size();
  platform.send(Message::MouseMove, 0, 0);
  EXPECT_EQ(platform.moves.size(), moves) << "no drag without the capture";
}

// The move comes with the left key down, as in a real drag. What prevents the drag is that the
// press captured a button.
TEST_F(AppTest, PressingOnAButtonAndMovingDoesNotDrag) {
  startApp();
  toCover();
  press(pointOn(1));
  const size_t moves = platform.moves.size();
  platform.pointer.x += 50;
  platform.send(Message::MouseMove, MouseKey::Left, 0);
  EXPECT_EQ(platform.moves.size(), moves);
}

struct AreaCase {
  ClientPoint point;
  bool inside;
};

// AppTest already is a gtest fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second Test base.
class CreditsAreaTest : public AppTest, public ::testing::WithParamInterface<AreaCase> {};

TEST_P(CreditsAreaTest, APressInsideGrabsTheCreditsOutsideDismissesTheScene) {
  startApp();
  toPostcover(false);
  const AreaCase& c = GetParam();
  press(c.point);
  EXPECT_EQ(app->creditsDragging, c.inside);
  EXPECT_EQ(platform.hasCapture(), c.inside);
  // An inside press leaves the fade step at 1. An outside press starts a fade-out at -3, three
  // times the step of a close request.
  EXPECT_EQ(app->fadeStep, c.inside ? 1 : -3);
  // The canvas notes the press in both cases, with button id 0, while the platform's mouse capture
  // is taken for a credits drag alone.
  EXPECT_TRUE(app->canvas->capturing());
  EXPECT_EQ(app->canvas->capturedButtonId(), 0);
}

// The credits are 254 pixels wide in the skin: x 160..414, y 119..232.
INSTANTIATE_TEST_SUITE_P(Bounds, CreditsAreaTest,
                         ::testing::Values(AreaCase{{160, 119}, true}, AreaCase{{414, 232}, true},
                                           AreaCase{{300, 180}, true}, AreaCase{{159, 150}, false},
                                           AreaCase{{415, 150}, false}, AreaCase{{200, 118}, false},
                                           AreaCase{{200, 233}, false}));

TEST_F(AppTest, TrayButtonUpTogglesBetweenHiddenAndRestored) {
  startApp();
  // The mouse event travels in lParam. Presses and moves over the icon are answered with 1 but
  // change nothing, so one click can't toggle twice.
  for (const Message ignored : {Message::LButtonDown, Message::RButtonDown, Message::MouseMove}) {
    EXPECT_EQ(platform.send(Message::TrayNotify, 0, static_cast<intptr_t>(ignored)), 1);
  }
  EXPECT_TRUE(platform.showCommands.empty());
  platform.send(Message::TrayNotify, 0, static_cast<intptr_t>(Message::LButtonUp));
  // Hiding is minimise then hide, and restoring is show then restore. ElementsAre checks the order
  // as well as the commands.
  EXPECT_THAT(platform.showCommands, ElementsAre(ShowCommand::Minimize, ShowCommand::Hide));
  EXPECT_TRUE(platform.windowMinimised());
  EXPECT_FALSE(platform.windowVisible());
  platform.send(Message::TrayNotify, 0, static_cast<intptr_t>(Message::RButtonUp));
  EXPECT_THAT(platform.showCommands, ElementsAre(ShowCommand::Minimize, ShowCommand::Hide, ShowCommand::Show,
                                                 ShowCommand::Restore));
  EXPECT_FALSE(platform.windowMinimised());
  EXPECT_TRUE(platform.windowVisible());
}

TEST_F(AppTest, WithoutATrayMinimiseIconifiesAndKeepsTheWindowMapped) {
  platform.trayAvailable = false;
  startApp();
  EXPECT_EQ(platform.send(Message::SysCommand, SysCommand::Minimize, 0), 0);
  // No Hide may follow here: with no tray icon to click, a hidden window could not be brought
  // back.
  EXPECT_THAT(platform.showCommands, ElementsAre(ShowCommand::Minimize));
  EXPECT_TRUE(platform.windowMinimised());
}

TEST_F(AppTest, SystemCloseFromAPointerMenuDestroysAtOnce) {
  startApp();
  toCover();
  // A nonzero lParam is the pointer position of a menu choice, and the window goes without a fade,
  // so closing stays false.
  EXPECT_EQ(platform.send(Message::SysCommand, SysCommand::Close, packPointParam(300, 20)), 0);
  EXPECT_FALSE(platform.windowExists());
  EXPECT_FALSE(app->closing);
}

TEST_F(AppTest, SystemCloseFromTheKeyboardBecomesACloseRequest) {
  startApp();
  toCover();
  // A zero lParam means the command came from the keyboard. It takes the same path as a close
  // message: closing is set and the fade turns to -1.
  platform.send(Message::SysCommand, SysCommand::Close, 0);
  EXPECT_TRUE(platform.windowExists());
  EXPECT_TRUE(app->closing);
  EXPECT_EQ(app->fadeStep, -1);
}

TEST_F(AppTest, ACloseRequestNeverDestroysByItselfWhileAFadeCanRun) {
  startApp();
  for (const Scene scene : {Scene::Prelogo, Scene::Cover}) {
    app->scene = scene;
    // Both fields are reset in each round, since the round before left a fade-out running and the
    // next request would count as a second one.
    app->fadeStep = 1;
    app->closing = false;
    EXPECT_EQ(platform.send(Message::Close), 1);
    EXPECT_TRUE(platform.windowExists());
    EXPECT_EQ(app->fadeStep, -1);
  }
  // A second request while the fade-out runs destroys at once.
  platform.send(Message::Close);
  EXPECT_FALSE(platform.windowExists());
}

TEST_F(AppTest, ACloseRequestInTheClosingCreditsFadesTheSoundFirst) {
  addStreams({"a.ogg"});
  startApp();
  toPostcover(true);
  app->fadeLevel = 200;
  // Removes slides made while starting up, so the single one expected below must come from the
  // close request.
  audio.slides.clear();
  platform.send(Message::Close);
  EXPECT_THAT(audio.slides, ElementsAre(FakeAudioEngine::Slide{1, -1, -2, -101, 250}));
  EXPECT_EQ(app->fadeStep, -1);
  EXPECT_TRUE(platform.windowExists());
}

TEST_F(AppTest, SetCursorShowsTheArrowWhileTheButtonsAreOff) {
  startApp();
  platform.tick();  // the logo disables the buttons
  platform.cursors.clear();
  EXPECT_EQ(platform.send(Message::SetCursor, 0, setCursorParam(Message::MouseMove)), 1);
  EXPECT_THAT(platform.cursors, ElementsAre(PointerCursor::Arrow));
  toCover();
  pointAt(pointOn(11));
  // Cleared after pointing at the button. The three requests that follow must then record one Hand
  // between them, even with a tick in the middle.
  platform.cursors.clear();
  platform.send(Message::SetCursor, 0, setCursorParam(Message::MouseMove));
  platform.send(Message::SetCursor, 0, setCursorParam(Message::MouseMove));
  platform.tick();
  platform.send(Message::SetCursor, 0, setCursorParam(Message::MouseMove));
  EXPECT_THAT(platform.cursors, ElementsAre(PointerCursor::Hand));
}

TEST_F(AppTest, UnhandledMessagesGoToTheDefaultProcedure) {
  startApp();
  platform.defaulted.clear();
  platform.send(Message::RButtonDown, 0, 0);
  platform.send(Message::KeyDown, 'Q', kKeyDownParam);
  platform.send(Message::SysCommand, 0xF030, 0);  // maximise: left to the system
  // An ASSERT, because the next line indexes the third entry.
  ASSERT_EQ(platform.defaulted.size(), 3u);
  EXPECT_EQ(platform.defaulted[2].wParam, 0xF030u);
}

}  // namespace
}  // namespace larkspin::testing
