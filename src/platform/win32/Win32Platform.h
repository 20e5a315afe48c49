// The Platform on Windows: one main window of the class and styles the
// player has always had, the layered update (looked up by name in user32)
// or a window region, the 10 ms frame clock (MessageWaits.h), the
// notification-area icon, the keyboard class device for the lights, and the
// shell. See Platform.h for the contract of every operation; this header
// only adds what is particular to Windows.
//
// Messages. The core's messages carry the Windows numbers and arguments, so
// the window procedure here passes the ones the core handles straight on
// and gives everything else to DefWindowProcW. Posted functions travel to a
// message-only window, so they also run inside modal loops (a message box,
// a window-menu drag); a thread timer keeps the frames going there.
//
// Text. The window, its class, the tip and the message boxes take UTF-16
// (the wide calls), converted from the core's UTF-8, so a disk's title shows
// as written whatever the system's ANSI code page.
//
// Scale. The window shows each of the core's pixels as a scale x scale
// block, the scale taken from the DPI of the monitor it is on
// (DisplayScale.h); its size, the presented picture and the region are
// enlarged, the pointer's client positions divided, and WM_DPICHANGED
// (another monitor) changes the scale.
//
// One Win32Platform per process, created on the thread that becomes the GUI
// thread.
#pragma once

#include "platform/Platform.h"
#include "platform/PostQueue.h"
#include "platform/win32/DibSection.h"
#include "platform/win32/DisplayDpi.h"
#include "platform/win32/FramePacer.h"
#include "platform/win32/LayeredWindowApi.h"
#include "platform/win32/TickLog.h"
#include "platform/win32/TrayIcon.h"
#include "platform/win32/Win32Handles.h"

#include <windows.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace larkspin::win32 {

// The class of each player's message-only window, which runs the posted
// functions; a later start finds the running player through it.
inline constexpr const wchar_t* kPostWindowClass = L"LarkspinPostedWork";
// Sent to that window by a later start: come to the front.
inline constexpr UINT kRaisePlayerMessage = WM_APP + 2;

class Win32Platform final : public Platform {
 public:
  Win32Platform();
  ~Win32Platform() override;

  [[nodiscard]] HWND window() const { return window_.load(); }

  [[nodiscard]] bool layered() const override { return layeredApi_.updateLayeredWindow() != nullptr; }
  void setWindowProc(WindowProc proc) override { proc_ = std::move(proc); }
  void setTickCallback(TickCallback tick) override { tick_ = std::move(tick); }
  void restTicks() override { ticksResting_ = true; }

  bool createWindow(const WindowSpec& spec) override;
  void destroyWindow() override;
  [[nodiscard]] bool windowExists() const override;
  [[nodiscard]] bool windowVisible() const override;
  [[nodiscard]] bool windowMinimised() const override;
  [[nodiscard]] ScreenRect windowRect() const override;
  void moveWindow(ScreenPoint topLeft) override;
  void showWindow(ShowCommand command) override;
  [[nodiscard]] ScreenSize screenSize() const override;
  // The primary monitor starts at the origin of Windows' screen coordinates.
  [[nodiscard]] ScreenPoint screenOrigin() const override { return {}; }

  // The window's scale now: 1, 2 or 3.
  [[nodiscard]] int windowScale() const override { return scale_; }

  void present(PixelView picture, uint8_t opacity) override;
  void presentOpaque(PixelView picture) override;
  void presentChanged(PixelView picture, uint8_t opacity, std::span<const PixelRect> changed) override;
  void presentOpaqueChanged(PixelView picture, std::span<const PixelRect> changed) override;
  void setShape(std::span<const RowRun> runs) override;
  // Layered windows pass clicks on their fully transparent pixels by
  // themselves.
  void setInputShape(std::span<const RowRun> /*runs*/) override {}

  [[nodiscard]] ScreenPoint pointerPosition() const override;
  [[nodiscard]] ScreenPoint clientOrigin() const override;
  void setCapture() override;
  void releaseCapture() override;
  [[nodiscard]] bool hasCapture() const override;
  void setCursor(PointerCursor shape) override;

  [[nodiscard]] bool hasTray() const override;
  bool addTrayIcon(std::string_view tip) override;
  void removeTrayIcon() override { tray_.remove(); }

  void runUntilWindowGone() override;
  void post(std::function<void()> fn) override;
  void postMessage(Message message, uintptr_t wParam, intptr_t lParam) override;
  intptr_t sendMessage(Message message, uintptr_t wParam, intptr_t lParam) override;
  intptr_t defaultWindowProc(Message message, uintptr_t wParam, intptr_t lParam) override;

  bool openKeyboardLights() override;
  [[nodiscard]] std::optional<uint32_t> queryKeyboardLights() override;
  bool setKeyboardLights(uint32_t flags) override;
  void closeKeyboardLights() override;
  [[nodiscard]] std::optional<uint32_t> lockStates() const override;

  void showMenu(std::span<const MenuItem> items, ScreenPoint at) override;
  [[nodiscard]] bool handOffToRunningPlayer(std::string_view disk) override;

  void openWebAddress(std::string_view url) override;
  bool messageBox(std::string_view text, std::string_view caption) override;

 private:
  // Win32EventLoop.cpp
  static LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK postWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static void CALLBACK timerProc(HWND window, UINT message, UINT_PTR id, DWORD time);
  LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void onCreate(HWND window);
  void createPostWindow();
  // The frames go on inside the system's modal loops (a message box, a
  // menu, a drag of the window menu), which run their own message loop:
  // a thread timer runs them while one is open.
  void enterModalLoop();
  void leaveModalLoop();
  void dispatchWaitingMessages();
  void runTick();
  intptr_t deliver(Message message, uintptr_t wParam, intptr_t lParam);
  // A mouse message's client position, in the core's pixels.
  [[nodiscard]] LPARAM unscaledPoint(LPARAM lParam) const;
  void onPaint(HWND window);
  void onDpiChanged(UINT dpi, const RECT& suggested);
  // Win32Platform.cpp
  void setPlacement(UINT showCommand);
  void onTaskbarCreated();
  // Hands the section to the layered update; `dirty` (section pixels) or
  // the whole window, at `topLeft` or where it is.
  void updateLayered(const RECT* dirty, const POINT* topLeft);
  void copyToWindow(const RECT& area);
  void applyShape();
  void loadTrayPicture();
  // A new scale: the window's size, picture and region follow.
  void changeScale(int scale, POINT topLeft);
  // For as long as a modal loop of the system runs.
  class ModalLoop {
   public:
    explicit ModalLoop(Win32Platform& platform) : platform_(platform) { platform_.enterModalLoop(); }
    ModalLoop(const ModalLoop&) = delete;
    ModalLoop& operator=(const ModalLoop&) = delete;
    ~ModalLoop() { platform_.leaveModalLoop(); }

   private:
    Win32Platform& platform_;
  };
  // Win32Desktop.cpp: a later start asked this player to come to the front;
  // a later start sent its disk (WM_COPYDATA to the message-only window).
  void onRaiseRequest();
  [[nodiscard]] LRESULT onDiskOfLaterStart(const COPYDATASTRUCT& data);

  HINSTANCE instance_ = nullptr;
  LayeredWindowApi layeredApi_;
  DisplayDpi dpi_;
  std::optional<DibSection> picture_;
  int32_t skinWidth_ = 0;  // the size the core draws at
  int32_t skinHeight_ = 0;
  int scale_ = 1;
  uint8_t opacity_ = 0;          // of the last layered present
  std::vector<RowRun> shape_;    // the last setShape's runs, in the core's pixels
  std::atomic<HWND> window_{nullptr};
  WindowHandle postWindow_;
  KernelHandle instanceMutex_;  // held while this is the player later starts find
  std::wstring disk_;           // the disk this player plays, as later starts are told
  bool leaving_ = false;        // another disk started: this player is ending
  UINT_PTR timer_ = 0;    // the modal loops' thread timer
  int modalDepth_ = 0;
  FramePacer* pacer_ = nullptr;  // while runUntilWindowGone runs
  TickLog tickLog_;
  TrayIcon tray_;
  HICON icon_ = nullptr;
  IconHandle trayPicture_;  // the icon at the notification area's size
  HCURSOR arrowCursor_ = nullptr;
  HCURSOR handCursor_ = nullptr;
  std::unique_ptr<KeyboardLightDevice> lights_;
  bool comInitialised_ = false;

  WindowProc proc_;
  TickCallback tick_;
  // The core said the ticks would change nothing until a message comes.
  bool ticksResting_ = false;
  PostQueue posted_;
};

}  // namespace larkspin::win32
