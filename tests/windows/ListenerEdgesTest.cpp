// What a Windows listener meets at the edges of the backend, with real
// windows under Wine: a disk's title in any script on the window and in the
// tip, an icon whose shell came late, and a window enlarged for a high-DPI
// monitor, whose picture, region and pointer follow the scale exactly.
#include "platform/win32/DibSection.h"
#include "platform/win32/TrayIcon.h"
#include "platform/win32/Win32Platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace larkspin::win32 {
namespace {

constexpr const char* kClassName = "XPlayerByMorvenhal(MVH)";
// "Café Nights — Ωmega": Latin, a dash and Greek, in no one ANSI code page.
constexpr const char* kTitle = "Caf\xC3\xA9 Nights \xE2\x80\x94 \xCE\xA9mega";
// The same title in UTF-16, the form in which the window text and the tip are compared. Each of
// its 19 characters is one unit, and the two spellings must be changed together.
constexpr const wchar_t* kWideTitle = L"Caf\u00E9 Nights \u2014 \u03A9mega";

TEST(UnicodeEdges, TheWindowIsTitledInUnicode) {
  Win32Platform platform;
  // The procedure is set before the window is made, because the messages of creation already go
  // through it.
  platform.setWindowProc([&](Message m, uintptr_t w, intptr_t l) { return platform.defaultWindowProc(m, w, l); });
  ASSERT_TRUE(platform.createWindow({430, 248, kTitle, kClassName, true}));
  std::wstring title(64, L'\0');
  // GetWindowTextW returns the length without the terminator, so the resize cuts the 64-unit
  // buffer to the title itself. Without it the padding of null characters would make the
  // comparison fail.
  title.resize(static_cast<size_t>(GetWindowTextW(platform.window(), title.data(), static_cast<int>(title.size()))));
  EXPECT_EQ(title, kWideTitle);
  EXPECT_NE(IsWindowUnicode(platform.window()), FALSE) << "a window of the wide calls";
}

TEST(UnicodeEdges, TheTipTakesUpTo127UnitsAndNeverHalfACharacter) {
  EXPECT_EQ(trayTip(kTitle), kWideTitle);
  // The shell's tip field holds 128 units and one of them is the terminator, so 200 letters are
  // cut to 127.
  EXPECT_EQ(trayTip(std::string(200, 'a')), std::wstring(127, L'a'));
  // U+1D11E (a clef) is two UTF-16 units: at units 126 and 127 it goes whole.
  const std::wstring cut = trayTip(std::string(126, 'a') + "\xF0\x9D\x84\x9E");
  // 126 letters and the clef's two units make 128, one more than fits. Cutting at 127 would leave
  // the first half of the surrogate pair alone, so the cut falls back to 126.
  EXPECT_EQ(cut, std::wstring(126, L'a'));
}

// A shell that is not up yet, then is: Shell_NotifyIconW as the tests say.
struct FakeShell {
  // The notify hook is a plain function pointer with no context argument, so the state has to be
  // static. It outlives a test, which is why each one sets the answer and clears the actions
  // first.
  static inline bool up = false;
  static inline std::vector<DWORD> actions;
  static inline std::wstring tip;
  static BOOL WINAPI notify(DWORD action, PNOTIFYICONDATAW data) {
    actions.push_back(action);
    // A delete leaves the recorded tip as it was, so the text of the last add or change can still
    // be read afterwards.
    if (action != NIM_DELETE) tip = data->szTip;
    EXPECT_GE(data->cbSize, NOTIFYICONDATAW_V2_SIZE) << "the record with the long tip";
    // The action is recorded before the answer is given, so a refused call counts in the list as
    // well.
    return up ? TRUE : FALSE;
  }
};

TEST(TrayIcon, AnIconTheShellRefusedAtFirstComesWhenTheShellDoes) {
  FakeShell::up = false;
  FakeShell::actions.clear();
  // A message-only window of a system class gives the icon an owner without registering a class or
  // showing anything.
  HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  {
    // The inner block ends the icon's life while its owner window still exists, so the delete sent
    // on destruction is seen before the window goes.
    TrayIcon icon(&FakeShell::notify);
    EXPECT_FALSE(icon.add(window, nullptr, kTitle)) << "log-in: no notification area yet";
    EXPECT_FALSE(icon.added());
    FakeShell::up = true;
    // Nothing is passed again here: the window and tip of the refused add must have been kept. The
    // two NIM_ADD entries and the full title checked below show that they were.
    EXPECT_TRUE(icon.readd()) << "TaskbarCreated";
    EXPECT_TRUE(icon.added());
    EXPECT_EQ(FakeShell::actions, (std::vector<DWORD>{NIM_ADD, NIM_ADD}));
    EXPECT_EQ(FakeShell::tip, kWideTitle);
  }
  EXPECT_EQ(FakeShell::actions.back(), static_cast<DWORD>(NIM_DELETE)) << "gone with its owner";
  DestroyWindow(window);
}

TEST(TrayIcon, ARemovedIconIsNotBroughtBack) {
  FakeShell::up = true;
  FakeShell::actions.clear();
  HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
  TrayIcon icon(&FakeShell::notify);
  EXPECT_TRUE(icon.add(window, nullptr, "tip"));
  icon.remove();
  // With no icon wanted any more this succeeds without calling the shell. The list therefore ends
  // at the delete and has no second NIM_ADD.
  EXPECT_TRUE(icon.readd());
  EXPECT_EQ(FakeShell::actions, (std::vector<DWORD>{NIM_ADD, NIM_DELETE}));
  DestroyWindow(window);
}

// A picture whose every pixel differs from its neighbours.
[[nodiscard]] std::vector<uint32_t> distinctPixels(int32_t width, int32_t height) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  // Bits 8 to 31 of the product become the colour and the alpha is forced to 255. Index 0 gives
  // 0xFF000000 and index 1 gives 0xFF9E3779.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
  return pixels;
}

TEST(DibSection, EnlargesEachPixelToABlockAndRescalesFromItsOwnPixels) {
  const std::vector<uint32_t> picture = distinctPixels(5, 3);
  std::optional<DibSection> section = DibSection::create(5, 3, 2);
  ASSERT_TRUE(section);
  EXPECT_EQ(section->width(), 10);
  EXPECT_EQ(section->height(), 6);
  section->enlargeFrom({picture, 5, 3});
  for (int32_t y = 0; y < 6; ++y) {
    for (int32_t x = 0; x < 10; ++x) {
      // Integer division maps a block back to its source pixel: x = 7, y = 3 reads index 3 / 2 * 5
      // + 7 / 2 = 8.
      ASSERT_EQ(section->pixels()[static_cast<size_t>(y * 10 + x)], picture[static_cast<size_t>(y / 2 * 5 + x / 2)])
          << x << "," << y;
    }
  }
  const std::optional<DibSection> tripled = section->rescaled(3);
  ASSERT_TRUE(tripled);
  EXPECT_EQ(tripled->width(), 15);
  // The last pixel of the 15 by 9 result, at 14,8, comes from 14 / 3 = 4 and 8 / 3 = 2 in the
  // picture.
  EXPECT_EQ(tripled->pixels()[static_cast<size_t>(8 * 15 + 14)], picture[2 * 5 + 4]);
  // Only the rectangle asked for changes.
  const std::vector<uint32_t> other(15, 0xFF00FF00u);
  // The rectangle is in picture pixels and excludes its right and bottom edges. At scale 2 it
  // covers the block 2..3,2..3, so 4,4 still shows the old picture.
  section->enlargeFrom({other, 5, 3}, {1, 1, 2, 2});
  EXPECT_EQ(section->pixels()[static_cast<size_t>(2 * 10 + 2)], 0xFF00FF00u);
  EXPECT_EQ(section->pixels()[static_cast<size_t>(3 * 10 + 3)], 0xFF00FF00u);
  EXPECT_EQ(section->pixels()[static_cast<size_t>(0)], picture[0]);
  EXPECT_EQ(section->pixels()[static_cast<size_t>(4 * 10 + 4)], picture[2 * 5 + 2]);
}

class ScaledWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_.setWindowProc([this](Message m, uintptr_t w, intptr_t l) -> intptr_t {
      // Only the packed position is kept, in order of arrival, so a test can read how the backend
      // converted each pointer message.
      if (m == Message::LButtonUp) releases_.push_back(l);
      return platform_.defaultWindowProc(m, w, l);
    });
  }

  // The monitor's DPI becomes `dpi`, as when the window is dragged to a
  // monitor of another scale.
  void moveToDpi(UINT dpi, POINT topLeft) {
    RECT suggested{topLeft.x, topLeft.y, topLeft.x + 430 * static_cast<LONG>(dpi) / 96,
                   topLeft.y + 248 * static_cast<LONG>(dpi) / 96};
    // The message is sent, not posted: the suggested rectangle lives on this stack frame, and the
    // new scale is in force when the call returns.
    SendMessageW(platform_.window(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
  }

  Win32Platform platform_;
  std::vector<intptr_t> releases_;
};

TEST_F(ScaledWindow, AtTwiceTheDpiTheWindowAndItsShapeDoubleAndThePointerIsHalved) {
  ASSERT_TRUE(platform_.createWindow({430, 248, kTitle, kClassName, false}));
  ASSERT_EQ(platform_.windowScale(), 1) << "the test display draws at 96 DPI";
  // The runs are given at scale 1, before the DPI changes, so the region read below must have been
  // rebuilt from them.
  platform_.setShape(std::vector<RowRun>{{10, 20, 0}, {0, 430, 247}});
  moveToDpi(192, {100, 50});
  EXPECT_EQ(platform_.windowScale(), 2);
  EXPECT_EQ(platform_.windowRect(), (ScreenRect{100, 50, 100 + 860, 50 + 496}));
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(platform_.window(), region), ERROR);
  EXPECT_TRUE(PtInRegion(region, 21, 1)) << "skin pixel 10,0 is the block 20..21,0..1";
  EXPECT_FALSE(PtInRegion(region, 19, 0));
  EXPECT_FALSE(PtInRegion(region, 40, 0)) << "skin pixel 20 is outside the run";
  EXPECT_TRUE(PtInRegion(region, 859, 495));
  DeleteObject(region);
  platform_.sendMessage(Message::LButtonUp, 0, 0);  // the core's own messages are in its pixels
  SendMessageW(platform_.window(), WM_LBUTTONUP, 0, packPointParam(859, 3));
  // Halving rounds down, not towards zero: -1 becomes -1 and -3 becomes -2. Truncation would turn
  // -1 into 0, a point inside the window.
  SendMessageW(platform_.window(), WM_LBUTTONUP, 0, packPointParam(-1, -3));
  ASSERT_EQ(releases_.size(), 3u);
  EXPECT_EQ(pointParamX(releases_[1]), 429);
  EXPECT_EQ(pointParamY(releases_[1]), 1);
  EXPECT_EQ(pointParamX(releases_[2]), -1) << "left of the window stays left of it";
  EXPECT_EQ(pointParamY(releases_[2]), -2);
  // 144 / 96 is 1.5, and the scale is a whole number, here 1. The suggested 645 by 372 is not
  // taken; the window goes back to 430 by 248.
  moveToDpi(144, {0, 0});  // 150 %: back to a plain window
  EXPECT_EQ(platform_.windowScale(), 1);
  EXPECT_EQ(platform_.windowRect(), (ScreenRect{0, 0, 430, 248}));
}

TEST_F(ScaledWindow, TheLayeredWindowTakesItsNewSizeFromOneUpdate) {
  ASSERT_TRUE(platform_.layered());
  ASSERT_TRUE(platform_.createWindow({430, 248, kTitle, kClassName, true}));
  const std::vector<uint32_t> picture = distinctPixels(430, 248);
  // A picture has to be shown before the move, so that there is something to enlarge when the
  // scale becomes 288 / 96 = 3.
  platform_.present({picture, 430, 248}, 255);
  moveToDpi(288, {10, 20});
  EXPECT_EQ(platform_.windowScale(), 3);
  EXPECT_EQ(platform_.windowRect(), (ScreenRect{10, 20, 10 + 1290, 20 + 744}));
  const std::vector<PixelRect> changed{{0, 0, 4, 4}, {400, 200, 430, 248}};
  platform_.presentChanged({picture, 430, 248}, 255, changed);
  // No rectangle has changed here, only the opacity. The empty list must still be accepted after
  // the rescale.
  platform_.presentChanged({picture, 430, 248}, 128, {});
  EXPECT_TRUE(platform_.windowExists());
}

}  // namespace
}  // namespace larkspin::win32
