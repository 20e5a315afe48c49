// The Platform on an X11 display. One connection, one main window, an
// optional tray icon, and the event loop that turns X events into the
// core's window messages. See Platform.h for the contract of every
// operation; this header only adds what is particular to X11.
//
// Ends: the loop also ends on SIGINT, SIGTERM or SIGHUP (the window is
// destroyed, so the core shuts down as after a close); a broken connection
// ends the process (see setDisplayLostAction), the lights given back first.
//
// Layered = a 32-bit ARGB window while a compositing manager owns
// _NET_WM_CM_S<screen> when the Platform opens, or on XWayland, whose
// windows the Wayland compositor always composites with their alpha
// (though no X client owns that selection there). Otherwise the window is
// a 24-bit one, cut by an XShape bounding region.
//
// Scale. On a HiDPI desktop (see WindowScale.h) the window is `scale` times
// the core's size: the core composes in skin pixels, and presentation
// enlarges each pixel to a scale x scale block (DisplayScale.h), only in
// the changed rectangles. The shape, the pointer, the menu and the tray
// icon follow. Screen positions stay in screen pixels (windowScale tells
// the core to divide the client positions it works out from them).
//
// Notification icon: see NotificationArea (the bus's StatusNotifierItem,
// which the bus services hand over as a BusTrayHost, else XEmbed, else
// iconify).
//
// Beside the display the loop waits on the PollSources added to it (the
// session bus), so they run on the GUI thread too.
#pragma once

#include "platform/Platform.h"
#include "platform/linux/BusTrayIcon.h"
#include "platform/linux/ChildProcess.h"
#include "platform/linux/PollSource.h"
#include "platform/linux/TerminationSignals.h"
#include "platform/linux/WakeQueue.h"
#include "platform/x11/Cursors.h"
#include "platform/x11/InstanceSelection.h"
#include "platform/x11/NotificationArea.h"
#include "platform/x11/PopupMenu.h"
#include "platform/x11/Presenter.h"
#include "platform/x11/WindowScale.h"
#include "platform/x11/WindowSetup.h"
#include "platform/x11/XConnection.h"

#include <poll.h>

#include <bitset>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace larkspin::x11 {

class X11Platform final : public Platform, public PollLoop, public BusTrayHost {
 public:
  // `ledRoot`: where the kernel's LED class devices are (a stand-in tree in
  // tests).
  explicit X11Platform(std::filesystem::path ledRoot = "/sys/class/leds");
  ~X11Platform() override;

  [[nodiscard]] bool connected() const { return connection_.valid(); }
  [[nodiscard]] Display* display() const { return connection_.display(); }
  [[nodiscard]] Window window() const { return window_.window.get(); }
  [[nodiscard]] bool usesSharedMemory() const { return presenter_ && presenter_->sharedMemory(); }
  // The window's scale (1 on an ordinary screen) and whether the server is
  // XWayland; both decided when the Platform opens.
  [[nodiscard]] int scale() const { return scale_; }
  [[nodiscard]] int windowScale() const override { return scale_; }
  [[nodiscard]] bool xwayland() const { return xwayland_; }

  [[nodiscard]] bool layered() const override { return layered_; }
  void setWindowProc(WindowProc proc) override { proc_ = std::move(proc); }
  void setTickCallback(TickCallback tick) override { tick_ = std::move(tick); }

  bool createWindow(const WindowSpec& spec) override;
  void destroyWindow() override;
  [[nodiscard]] bool windowExists() const override { return static_cast<bool>(window_.window); }
  [[nodiscard]] std::string whyNoWindow() const override { return whyNoWindow_; }
  [[nodiscard]] bool windowVisible() const override { return windowExists() && visible_; }
  [[nodiscard]] bool windowMinimised() const override { return windowExists() && minimised_; }
  [[nodiscard]] bool windowCovered() const override { return windowExists() && covered_; }
  [[nodiscard]] ScreenRect windowRect() const override;
  void moveWindow(ScreenPoint topLeft) override;
  void showWindow(ShowCommand command) override;
  [[nodiscard]] ScreenSize screenSize() const override;
  [[nodiscard]] ScreenPoint screenOrigin() const override;

  void present(PixelView picture, uint8_t opacity) override;
  void presentOpaque(PixelView picture) override;
  void presentChanged(PixelView picture, uint8_t opacity, std::span<const PixelRect> changed) override;
  void presentOpaqueChanged(PixelView picture, std::span<const PixelRect> changed) override;
  void setShape(std::span<const RowRun> runs) override;
  void setInputShape(std::span<const RowRun> runs) override;

  [[nodiscard]] ScreenPoint pointerPosition() const override;
  [[nodiscard]] ScreenPoint clientOrigin() const override;
  void setCapture() override;
  void releaseCapture() override;
  [[nodiscard]] bool hasCapture() const override { return captured_; }
  void setCursor(PointerCursor shape) override;

  [[nodiscard]] bool hasTray() const override;
  bool addTrayIcon(std::string_view tip) override;
  void removeTrayIcon() override;

  void showMenu(std::span<const MenuItem> items, ScreenPoint at) override;
  [[nodiscard]] bool handOffToRunningPlayer(std::string_view disk) override;

  void runUntilWindowGone() override;
  void restTicks() override { ticksResting_ = true; }
  void post(std::function<void()> fn) override { wake_.post(std::move(fn)); }
  void postMessage(Message message, uintptr_t wParam, intptr_t lParam) override;
  intptr_t sendMessage(Message message, uintptr_t wParam, intptr_t lParam) override;
  intptr_t defaultWindowProc(Message message, uintptr_t wParam, intptr_t lParam) override;

  bool openKeyboardLights() override;
  [[nodiscard]] std::optional<uint32_t> queryKeyboardLights() override;
  bool setKeyboardLights(uint32_t flags) override;
  void closeKeyboardLights() override;
  [[nodiscard]] std::optional<uint32_t> lockStates() const override;

  void openWebAddress(std::string_view url) override;
  bool messageBox(std::string_view text, std::string_view caption) override;

  void addPollSource(PollSource& source) override;
  void removePollSource(PollSource& source) override;

  void attachBusTray(BusTrayIcon* icon) override;

  // One pass of the loop without the tick: handles every X event already
  // queued, the posted functions and the poll sources (for tests that drive
  // the window).
  void dispatchPending() {
    readySources_.assign(pollSources_.begin(), pollSources_.end());
    dispatchEvents({true, true});
  }

 private:
  // Event loop (X11EventLoop.cpp).
  // What a pass of the loop takes in: the connection (read at each tick),
  // a signal that woke it.
  struct Pass {
    bool readConnection = false;
    bool signalled = false;
  };
  // Sleeps until the time-out, a post, a signal or a poll source; the
  // connection waits for the tick unless `watchConnection` (resting ticks).
  // True when a signal ended the wait.
  [[nodiscard]] bool waitForWork(std::chrono::steady_clock::duration timeout, bool watchConnection);
  // libX11's XFlush also reads the connection after sending: a system call
  // or two even with nothing to send. The loop flushes before it sleeps
  // only when a request was made since the last flush it knows of (the
  // frame's, usually the last thing a tick sends).
  void flushBeforeSleep();
  // Called right after an XFlush: nothing made before now is unsent.
  void noteFlushed() { flushedBefore_ = XNextRequest(connection_.display()); }
  // Handles the queued X events (reading the connection first when asked),
  // the posted functions and the signals.
  void dispatchEvents(Pass pass);
  void handleEvent(XEvent& event);
  void onKeyPress(const XKeyEvent& event);
  void onKeyRelease(const XKeyEvent& event);
  void onMotion(XEvent& event);
  void onButton(const XButtonEvent& event);
  void onWheel(const XButtonEvent& event);
  void onClientMessage(const XClientMessageEvent& event);
  // A pointer event of the window tells where the pointer is and, from its
  // position in the window, where the window is: a window manager that has
  // reparented the window moves its frame, of which the window hears
  // nothing.
  void notePointer(int rootX, int rootY, int x, int y) {
    pointer_ = ScreenPoint{rootX, rootY};
    origin_ = ScreenPoint{rootX - x, rootY - y};
  }
  void onDestroyed();
  void readWindowState();
  [[nodiscard]] uint32_t virtualKeyOf(const XKeyEvent& event) const;

  intptr_t deliver(Message message, uintptr_t wParam, intptr_t lParam);
  void copyIntoFrame(PixelView picture, uint8_t opacity, bool forceOpaque);
  void copyPartsIntoFrame(PixelView picture, uint8_t opacity, bool forceOpaque, std::span<const PixelRect> parts);
  // The frame in skin pixels: the presenter's buffer itself at scale 1,
  // else the staging buffer that enlargeIntoFrame enlarges from.
  [[nodiscard]] std::span<uint32_t> skinFrame();
  void enlargeIntoFrame(const PixelRect& part);
  [[nodiscard]] ScreenPoint windowOrigin() const;
  [[nodiscard]] int32_t toSkin(int32_t windowCoordinate) const;
  // Whether the window's content is a picture of this size at this opacity,
  // so that only its changed parts need uploading.
  [[nodiscard]] bool canUpdateParts(PixelView picture, uint8_t opacity) const;
  [[nodiscard]] bool windowManagerRunning() const;
  void combineShape(int kind, std::span<const RowRun> runs);
  void onTrayLost();
  void activate();
  void handDragToWindowManager();

  XConnection connection_;
  std::filesystem::path ledRoot_;
  bool layered_ = false;
  std::string whyNoWindow_;  // the last createWindow's failed step
  VisualChoice visual_;
  std::optional<Cursors> cursors_;
  std::unique_ptr<NotificationArea> tray_;
  std::unique_ptr<PopupMenu> menu_;
  std::unique_ptr<InstanceSelection> instance_;
  std::vector<PollSource*> pollSources_;
  // The event loop's working lists, kept so that a pass allocates nothing.
  std::vector<PollSource*> dispatching_;
  std::vector<PollSource*> readySources_;  // whose descriptor the last wait saw ready
  std::vector<pollfd> pollFds_;
  MainWindow window_;
  std::unique_ptr<Presenter> presenter_;
  int scale_ = 1;
  bool xwayland_ = false;
  int32_t width_ = 0;   // the window's size in skin pixels; on the screen scale_ times that
  int32_t height_ = 0;
  std::vector<uint32_t> staging_;      // the frame in skin pixels, when scale_ > 1
  std::vector<PixelRect> screenParts_;  // the changed parts on the screen, its buffer kept
  // The skin's font for the menu (WindowSpec::font), while the window exists.
  const BitmapFont* font_ = nullptr;
  int32_t presentedOpacity_ = -1;  // of the window's content; -1 for none yet
  unsigned long flushedBefore_ = 0;  // XNextRequest at the last flush noted
  // What the pointer and window events said last, so that a frame needs no
  // round trip to the server: the pointer's root position (from every
  // pointer event of the window) and the window's top-left (forgotten on
  // every move), both in screen pixels. Empty: ask the server.
  mutable std::optional<ScreenPoint> pointer_;
  mutable std::optional<ScreenPoint> origin_;

  WindowProc proc_;
  TickCallback tick_;
  WakeQueue wake_;
  // SIGINT, SIGTERM and SIGHUP end the loop like a destroyed window.
  std::unique_ptr<TerminationSignals> signals_;
  ChildReaper children_;
  std::unique_ptr<KeyboardLightDevice> lights_;

  bool visible_ = false;
  bool minimised_ = false;
  // The server says no pixel of the window can be seen (it never does under
  // a compositor, which draws every window off screen first).
  bool covered_ = false;
  // The core said the ticks would change nothing until something happens:
  // the loop sleeps on every source, the connection too, until then.
  bool ticksResting_ = false;
  bool captured_ = false;
  bool leftButtonHeld_ = false;  // by the last button event of the window
  bool destroying_ = false;
  bool detectableRepeat_ = false;
  PointerCursor cursor_ = PointerCursor::Arrow;
  std::bitset<256> keysDown_;
};

}  // namespace larkspin::x11
