// The Win32 backend with real windows (under Wine on an X display): the
// window the player has always had, messages passed to the core with their
// Windows numbers, posted work, placement, region and tray.
#include "platform/win32/Win32Platform.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace larkspin::win32 {
namespace {

constexpr const char* kClassName = "XPlayerByMorvenhal(MVH)";

// One message as the window procedure was given it, kept with its arguments unchanged for the
// tests to compare.
struct Received {
  Message message{};
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

class Win32Window : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_.setWindowProc([this](Message m, uintptr_t w, intptr_t l) -> intptr_t {
      // The message is recorded before its default handling, so messages which that handling
      // causes come after it in the list.
      received_.push_back({m, w, l});
      // The flag is taken while creation is still going on, since looking after createWindow
      // returns could not tell when the window began to exist.
      if (m == Message::Create) windowAtCreate_ = platform_.windowExists();
      // A close request never destroys the window by itself, as in the player.
      if (m == Message::Close) return 1;
      return platform_.defaultWindowProc(m, w, l);
    });
  }

  [[nodiscard]] bool create() { return platform_.createWindow({430, 248, "Larkspin[one]", kClassName, true}); }

  // Runs the loop until `done` holds or a few seconds pass, ending it by
  // destroying the window.
  void runUntil(const std::function<bool()>& done) {
    int ticks = 0;
    platform_.setTickCallback([&] {
      // The condition is tried first, then the limit of 500 ticks. A condition that stays false
      // thus ends the loop, and the caller's own checks fail instead of the test hanging.
      if (done() || ++ticks > 500) platform_.destroyWindow();
    });
    // The callback refers to locals of this function, so the loop has to end here. Afterwards the
    // window is gone, and a caller can only look at what was recorded.
    platform_.runUntilWindowGone();
  }

  [[nodiscard]] bool receivedMessage(Message message) const {
    for (const Received& r : received_) {
      if (r.message == message) return true;
    }
    return false;
  }

  Win32Platform platform_;
  std::vector<Received> received_;
  bool windowAtCreate_ = false;
};

TEST_F(Win32Window, IsThePlayersWindowClassTitleStyleAndSize) {
  ASSERT_TRUE(create());
  EXPECT_TRUE(windowAtCreate_) << "WM_CREATE reaches the core with the window existing";
  HWND window = platform_.window();
  std::array<char, 64> name{};
  GetClassNameA(window, name.data(), static_cast<int>(name.size()));
  EXPECT_STREQ(name.data(), kClassName);
  GetWindowTextA(window, name.data(), static_cast<int>(name.size()));
  EXPECT_STREQ(name.data(), "Larkspin[one]");
  const auto style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
  // The mask picks out the four bits that matter; others, such as the visible bit, may be set or
  // not.
  EXPECT_EQ(style & (WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX),
            static_cast<DWORD>(WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  const auto extended = static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE));
  // The layered style must be present exactly when the platform says it draws that way, so the
  // check holds on both paths.
  EXPECT_EQ((extended & WS_EX_LAYERED) != 0, platform_.layered());
  const ScreenRect rect = platform_.windowRect();
  EXPECT_EQ(rect.right - rect.left, 430);
  EXPECT_EQ(rect.bottom - rect.top, 248);
  HMENU menu = GetSystemMenu(window, FALSE);
  ASSERT_NE(menu, nullptr);
  // GetMenuState answers -1 for a command the menu does not have, so this asks for the item to be
  // removed and not merely greyed.
  EXPECT_EQ(GetMenuState(menu, SC_SIZE, MF_BYCOMMAND), static_cast<UINT>(-1)) << "no sizing";
  EXPECT_EQ(GetMenuState(menu, SC_MAXIMIZE, MF_BYCOMMAND), static_cast<UINT>(-1)) << "no maximising";
  EXPECT_FALSE(create()) << "one window only";
}

TEST_F(Win32Window, UpdateLayeredWindowIsFoundByName) {
  // Every system this build targets has it; its absence is the region path.
  EXPECT_TRUE(platform_.layered());
}

TEST_F(Win32Window, CoreMessagesArriveWithTheirWindowsNumbersAndArguments) {
  ASSERT_TRUE(create());
  HWND window = platform_.window();
  // The messages of creation are dropped, so index 0 below is the first one this test sends.
  received_.clear();
  // A sent message is handled before the call returns, while the posted ones wait for the loop.
  // That fixes the key as the first of the three.
  EXPECT_EQ(platform_.sendMessage(Message::KeyDown, 'X', kKeyDownParam), 0);
  PostMessageA(window, WM_LBUTTONUP, MK_SHIFT, packPointParam(-5, 7));
  // The tray reports under WM_USER, with the mouse message that took place in the last argument.
  PostMessageA(window, WM_USER, 0, WM_RBUTTONUP);
  PostMessageA(window, WM_PAINT, 0, 0);  // not the core's
  runUntil([&] { return receivedMessage(Message::TrayNotify); });
  // Destruction adds entries of its own, so the count is a lower bound. It is asserted because the
  // indexes below depend on it.
  ASSERT_GE(received_.size(), 3u);
  EXPECT_EQ(received_[0].message, Message::KeyDown);
  EXPECT_EQ(received_[0].wParam, uintptr_t{'X'});
  EXPECT_EQ(received_[1].message, Message::LButtonUp);
  // Each coordinate is 16 bits of the packed value, so -5 survives only if it is read back with
  // its sign.
  EXPECT_EQ(pointParamX(received_[1].lParam), -5);
  EXPECT_EQ(pointParamY(received_[1].lParam), 7);
  EXPECT_EQ(received_[2].message, Message::TrayNotify);
  EXPECT_EQ(received_[2].lParam, intptr_t{WM_RBUTTONUP});
  // Windows sends WM_NCDESTROY after WM_DESTROY, so Destroy coming last also shows that the later
  // message is not passed on.
  EXPECT_EQ(received_.back().message, Message::Destroy);
}

TEST_F(Win32Window, CloseReachesTheCoreAndOnlyTheDefaultHandlingDestroys) {
  ASSERT_TRUE(create());
  EXPECT_EQ(platform_.sendMessage(Message::Close, 0, 0), 1);
  EXPECT_TRUE(platform_.windowExists()) << "the core's answer keeps the window";
  // This goes past the fixture's procedure, which would answer 1 again. The Destroy that follows
  // still arrives through it and is recorded.
  platform_.defaultWindowProc(Message::Close, 0, 0);
  EXPECT_FALSE(platform_.windowExists());
  EXPECT_TRUE(receivedMessage(Message::Destroy));
  platform_.runUntilWindowGone();  // returns at once without a window
}

TEST_F(Win32Window, PostedWorkRunsOnTheGuiThreadInOrder) {
  ASSERT_TRUE(create());
  const std::thread::id gui = std::this_thread::get_id();
  std::vector<int> order;
  bool onGui = true;
  std::thread other([&] {
    for (int i = 0; i < 3; ++i) {
      // The number is captured by value because the work runs after the loop variable is gone. The
      // list and the flag are captured by reference and outlive the loop.
      platform_.post([&, i] {
        order.push_back(i);
        onGui = onGui && std::this_thread::get_id() == gui;
      });
    }
  });
  // The thread has ended before the loop starts, so all three pieces are waiting in the queue and
  // the list needs no lock.
  other.join();
  platform_.postMessage(Message::KeyUp, VirtualKey::Left, kKeyUpParam);
  runUntil([&] { return order.size() == 3 && receivedMessage(Message::KeyUp); });
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(onGui);
  EXPECT_TRUE(receivedMessage(Message::KeyUp));
}

TEST_F(Win32Window, TicksRunTheFrameUntilTheWindowIsGone) {
  ASSERT_TRUE(create());
  int ticks = 0;
  platform_.setTickCallback([&] {
    // The window is destroyed from inside a tick. The count staying at exactly 5 shows that no
    // further tick runs once it is gone.
    if (++ticks == 5) platform_.destroyWindow();
  });
  platform_.runUntilWindowGone();
  EXPECT_EQ(ticks, 5);
  EXPECT_FALSE(platform_.windowExists());
}

TEST_F(Win32Window, MinimiseHideShowAndRestoreFollowThePlacement) {
  ASSERT_TRUE(create());
  EXPECT_TRUE(platform_.windowVisible());
  platform_.showWindow(ShowCommand::Minimize);
  // Hiding must not undo the minimising: both states are asked for separately, and showing alone
  // is not relied on to restore the window.
  platform_.showWindow(ShowCommand::Hide);
  EXPECT_TRUE(platform_.windowMinimised());
  EXPECT_FALSE(platform_.windowVisible());
  platform_.showWindow(ShowCommand::Show);
  platform_.showWindow(ShowCommand::Restore);
  EXPECT_FALSE(platform_.windowMinimised());
  EXPECT_TRUE(platform_.windowVisible());
}

TEST_F(Win32Window, MovesKeepTheSize) {
  ASSERT_TRUE(create());
  platform_.moveWindow({123, 45});
  EXPECT_EQ(platform_.windowRect(), (ScreenRect{123, 45, 123 + 430, 45 + 248}));
  const ScreenSize screen = platform_.screenSize();
  EXPECT_GT(screen.width, 0);
  EXPECT_GT(screen.height, 0);
}

TEST_F(Win32Window, TheShapeBecomesTheWindowRegion) {
  ASSERT_TRUE(create());
  // A run is left, right and row, with the right edge excluded. The rows between 1 and 247 are
  // left empty on purpose.
  const std::vector<RowRun> runs{{10, 20, 0}, {0, 430, 1}, {400, 430, 247}};
  platform_.setShape(runs);
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(platform_.window(), region), ERROR);
  RECT box{};
  GetRgnBox(region, &box);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.top, 0);
  EXPECT_EQ(box.right, 430) << "a run reaching the right edge ends at it";
  // The bounding box ends one past the last row, 247 + 1.
  EXPECT_EQ(box.bottom, 248);
  EXPECT_TRUE(PtInRegion(region, 15, 0));
  EXPECT_FALSE(PtInRegion(region, 5, 0));
  // Row 100 lies within the bounding box but has no run, which tells the true shape from its box.
  EXPECT_FALSE(PtInRegion(region, 5, 100));
  DeleteObject(region);
  platform_.setShape({});
  HRGN none = CreateRectRgn(0, 0, 0, 0);
  // GetWindowRgn also answers ERROR when a window has no region, which is the expected state here
  // and not a failed call.
  EXPECT_EQ(GetWindowRgn(platform_.window(), none), ERROR) << "no runs: the full rectangle";
  DeleteObject(none);
}

// What the screen shows at a point of the window, as 0xRRGGBB. Under Wine the
// screen is the X display, on which a layered window's pixels are drawn as
// Windows draws them (without a compositor over black, with the fully
// transparent ones cut out of the window).
uint32_t shownAt(HWND window, int x, int y) {
  POINT point{x, y};
  ClientToScreen(window, &point);
  HDC screen = GetDC(nullptr);
  const COLORREF colour = GetPixel(screen, point.x, point.y);
  ReleaseDC(nullptr, screen);
  // A COLORREF keeps red in its lowest byte, so the channels are put together again in the order
  // the pictures use.
  return (uint32_t{GetRValue(colour)} << 16) | (uint32_t{GetGValue(colour)} << 8) | GetBValue(colour);
}

std::string hexColour(uint32_t colour) {
  std::array<char, 8> text{};
  std::snprintf(text.data(), text.size(), "%06X", static_cast<unsigned>(colour));
  return text.data();
}

// Whether two colours differ by at most 3 in every channel (rounding).
::testing::AssertionResult nearColour(uint32_t shown, uint32_t expected) {
  // The three shifts reach blue, green and red; bits 24 to 31 are not a colour and are left out.
  for (int shift : {0, 8, 16}) {
    // The channels are subtracted as signed numbers, since a darker shade would otherwise wrap
    // round to a huge difference.
    const int difference = static_cast<int>((shown >> shift) & 0xFFu) - static_cast<int>((expected >> shift) & 0xFFu);
    if (difference < -3 || difference > 3) {
      return ::testing::AssertionFailure() << "shows " << hexColour(shown) << ", not " << hexColour(expected);
    }
  }
  return ::testing::AssertionSuccess();
}

TEST_F(Win32Window, PresentingShowsValidPicturesAndIgnoresInvalidOnes) {
  ASSERT_TRUE(create());
  HWND window = platform_.window();
  // Half-transparent: the colour 0x402010 premultiplied by an alpha of 0x80.
  const std::vector<uint32_t> pixels(430 * 248, 0x80402010u);
  platform_.present({pixels, 430, 248}, 255);
  EXPECT_TRUE(nearColour(shownAt(window, 200, 200), 0x402010u)) << "the whole picture";
  // An opacity of 128 out of 255 takes 0x40 to about 0x20, 0x20 to 0x10 and 0x10 to 0x08.
  platform_.present({pixels, 430, 248}, 128);
  EXPECT_TRUE(nearColour(shownAt(window, 200, 200), 0x201008u)) << "the opacity multiplies the picture";
  // The picture may hold more pixels than its size needs: the first 10,000 of the 106,640 are
  // used.
  platform_.present({pixels, 100, 100}, 255);
  EXPECT_TRUE(nearColour(shownAt(window, 50, 50), 0x402010u)) << "a smaller picture at the top left";
  EXPECT_FALSE(nearColour(shownAt(window, 200, 200), 0x402010u)) << "the rest is cleared";
  // 430 by 249 would need 107,070 pixels, 430 more than there are. Reading them would run past the
  // end of the vector.
  platform_.present({pixels, 430, 249}, 255);  // fewer pixels than it says: ignored
  EXPECT_TRUE(nearColour(shownAt(window, 50, 50), 0x402010u));
  EXPECT_FALSE(nearColour(shownAt(window, 200, 200), 0x402010u)) << "the invalid picture was drawn";
  platform_.presentOpaque({pixels, 430, 248});
  EXPECT_TRUE(platform_.windowExists());
}

TEST_F(Win32Window, TheTrayIconComesAndGoesWithTheWindow) {
  EXPECT_FALSE(platform_.addTrayIcon("tip")) << "no window, no icon";
  ASSERT_TRUE(create());
  EXPECT_TRUE(platform_.addTrayIcon("Larkspin[one]\nhttps://example.org/larkspin"));
  EXPECT_TRUE(platform_.addTrayIcon("a new tip")) << "a second add changes the tip";
  platform_.removeTrayIcon();
  platform_.destroyWindow();
}

TEST_F(Win32Window, CaptureBelongsToTheWindowUntilReleased) {
  ASSERT_TRUE(create());
  platform_.setCapture();
  EXPECT_TRUE(platform_.hasCapture());
  platform_.releaseCapture();
  EXPECT_FALSE(platform_.hasCapture());
  // The capture is taken again so that the window is destroyed while holding it, and destruction
  // alone has to give it up.
  platform_.setCapture();
  platform_.destroyWindow();
  EXPECT_FALSE(platform_.hasCapture());
}

}  // namespace
}  // namespace larkspin::win32
