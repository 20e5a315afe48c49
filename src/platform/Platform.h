// The Platform seam: everything the player asks of the window system, the
// shell and the keyboard device, behind one narrow interface. The core holds
// all of the player's logic and reaches the system only through here; the X11
// backend (x11/) is the first implementation, a recording fake
// (tests/fakes/FakePlatform.h) serves the core's tests.
//
// Threads. Every operation belongs to the GUI thread (the thread that called
// openPlatform and runs the event loop) except post() and postMessage(),
// which any thread may call while the Platform exists.
//
// Re-entrancy. The window procedure is called from inside createWindow
// (Message::Create), destroyWindow (Message::Destroy), sendMessage,
// defaultWindowProc and runUntilWindowGone; it may call any operation of the
// Platform, including destroyWindow.
//
// Failures are quiet: an operation that cannot do its work leaves things as
// they were and returns the failure value it documents (false, nullopt, an
// all-zero rectangle); nothing is printed.
#pragma once

#include "platform/KeyboardLights.h"
#include "platform/Messages.h"
#include "platform/PixelTypes.h"
#include "platform/RowRuns.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace larkspin {

class BitmapFont;

// The period of the frame clock.
inline constexpr std::chrono::milliseconds kTickPeriod{10};

// The core's window procedure: (message, wParam, lParam) -> result, with
// the meanings of Messages.h. Messages it does not handle itself it passes to
// Platform::defaultWindowProc.
using WindowProc = std::function<intptr_t(Message, uintptr_t wParam, intptr_t lParam)>;

// Called once per frame-clock tick on the GUI thread.
using TickCallback = std::function<void()>;

struct WindowSpec {
  int32_t width = 0;   // client pixels; the window has no frame
  int32_t height = 0;
  std::string title;      // shown by the window manager and the taskbar
  std::string className;  // the window class (WM_CLASS on X11)
  // Shown as soon as Message::Create has been handled (the layered path,
  // where the window starts fully transparent). Otherwise the window stays
  // hidden until showWindow(ShowCommand::Show).
  bool visibleAtCreation = false;
  // The skin's font, for what a backend draws itself in the skin's manner
  // (the X11 pop-up menu; a backend with native menus ignores it). Not
  // owned: it and its sheet must stay valid while the window exists. Null
  // leaves such labels undrawn.
  const BitmapFont* font = nullptr;
};

// The window-placement commands the core uses.
enum class ShowCommand {
  Show,      // map the window (SW_SHOW); the minimised state is kept
  Hide,      // take it off the screen and the taskbar (SW_HIDE)
  Minimize,  // iconify (SW_MINIMIZE through the window placement)
  Restore,   // de-iconify and raise (SW_RESTORE through the window placement)
};

enum class PointerCursor { Arrow, Hand };

// One entry of a pop-up menu: the id that Message::Command carries back when
// it is chosen, and its label (UTF-8).
struct MenuItem {
  uint32_t id = 0;
  std::string label;
};

class Platform {
 public:
  Platform() = default;
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;
  virtual ~Platform() = default;

  // --- The window -----------------------------------------------------------

  // Whether the window is layered: drawn with per-pixel alpha and an overall
  // opacity (present), rather than opaque and cut by a shape (presentOpaque,
  // setShape). Decided once when the Platform opens and never changes.
  [[nodiscard]] virtual bool layered() const = 0;

  // Registers the one window procedure and the tick callback. Set them before
  // createWindow; replacing them later takes effect at the next message.
  virtual void setWindowProc(WindowProc proc) = 0;
  virtual void setTickCallback(TickCallback tick) = 0;

  // Creates the one main window at (0, 0), frameless, and sends it
  // Message::Create before returning (the window exists during that call).
  // False when there is no display, a window already exists, the size is
  // not positive or the system refuses; then no message is sent.
  virtual bool createWindow(const WindowSpec& spec) = 0;
  // After a createWindow that failed, which step did, in a few words, where
  // the system can tell ("the X display could not be opened (DISPLAY=:1)");
  // empty otherwise.
  [[nodiscard]] virtual std::string whyNoWindow() const { return {}; }

  // Sends Message::Destroy, then destroys the window. Nothing when there is
  // none. Safe to call from inside the window procedure and the tick.
  virtual void destroyWindow() = 0;

  [[nodiscard]] virtual bool windowExists() const = 0;
  // Shown by the last Show / Hide (a minimised window still counts as shown).
  [[nodiscard]] virtual bool windowVisible() const = 0;
  // Iconified, by Minimize or by the user through the window manager.
  [[nodiscard]] virtual bool windowMinimised() const = 0;
  // Shown, but lying wholly under other windows, so that nothing of a new
  // picture would be seen. Only where the system says so (X without a
  // compositor); false everywhere else.
  [[nodiscard]] virtual bool windowCovered() const { return false; }

  // The window's rectangle in screen pixels; all zero without a window.
  [[nodiscard]] virtual ScreenRect windowRect() const = 0;
  // Moves the window's top-left to a screen position; the size stays.
  virtual void moveWindow(ScreenPoint topLeft) = 0;
  virtual void showWindow(ShowCommand command) = 0;

  // How many screen pixels the window shows each of the core's pixels as,
  // across and down: 1, 2 or 3 (DisplayScale.h). Only the backend sees the
  // enlarged window: pictures, shapes and the client positions of mouse
  // messages are in the core's pixels. Screen positions (pointerPosition,
  // clientOrigin, windowRect, moveWindow) stay in screen pixels, so a
  // client position the core works out from them must be divided by this.
  [[nodiscard]] virtual int windowScale() const { return 1; }

  // The size of the screen the window is centred on (the primary monitor);
  // 0 x 0 without a display.
  [[nodiscard]] virtual ScreenSize screenSize() const = 0;
  // The top-left of the area screenSize() measures, in screen pixels: the
  // primary monitor's, which is (0, 0) but on some multi-monitor desktops.
  [[nodiscard]] virtual ScreenPoint screenOrigin() const = 0;

  // --- Presentation ---------------------------------------------------------

  // The layered path. `picture` is premultiplied (colours already multiplied
  // by their alpha); every byte of every pixel is scaled by opacity / 255
  // before it reaches the screen, so 0 shows nothing and 255 the picture as
  // it is. The picture is drawn at the window's top-left and clipped to the
  // window. An invalid picture is ignored. Only meaningful when layered().
  virtual void present(PixelView picture, uint8_t opacity) = 0;

  // The fallback path: the picture's colour bytes copied into the window as
  // they are, alpha ignored (so premultiplied edges show dark, as the
  // original did). Clipped to the window; an invalid picture is ignored.
  virtual void presentOpaque(PixelView picture) = 0;

  // The same two paths for a picture of which only `changed` (rectangles in
  // picture pixels) differs from the one given to the last present or
  // presentOpaque; everything else on the screen may be kept. A new opacity
  // changes the whole window. A backend may redraw more than asked; these
  // defaults redraw everything.
  virtual void presentChanged(PixelView picture, uint8_t opacity, std::span<const PixelRect> changed) {
    (void)changed;
    present(picture, opacity);
  }
  virtual void presentOpaqueChanged(PixelView picture, std::span<const PixelRect> changed) {
    (void)changed;
    presentOpaque(picture);
  }

  // Cuts the window to the union of the given one-row rectangles (see
  // opaqueRowRuns); no runs gives the full rectangle back. Input follows the
  // shape: clicks outside it reach what lies below.
  virtual void setShape(std::span<const RowRun> runs) = 0;

  // The layered path's counterpart for input only: the pointer reaches the
  // window over the union of the runs, and clicks elsewhere (its fully
  // transparent pixels) reach what lies below. The picture is not cut. A
  // system whose layered windows pass such clicks by themselves may do
  // nothing here.
  virtual void setInputShape(std::span<const RowRun> runs) = 0;

  // --- Pointer --------------------------------------------------------------

  // The pointer's screen position (GetCursorPos).
  [[nodiscard]] virtual ScreenPoint pointerPosition() const = 0;
  // The client area's top-left in screen pixels (ClientToScreen of 0, 0).
  [[nodiscard]] virtual ScreenPoint clientOrigin() const = 0;

  // While the window holds the capture, every pointer move and the button
  // release reach it, wherever the pointer is (SetCapture / ReleaseCapture /
  // GetCapture). Capture ends with releaseCapture or destroyWindow.
  virtual void setCapture() = 0;
  virtual void releaseCapture() = 0;
  [[nodiscard]] virtual bool hasCapture() const = 0;

  // The cursor shown over the window.
  virtual void setCursor(PointerCursor shape) = 0;

  // --- Notification-area icon -------------------------------------------------

  // Whether the program's icon sits in a notification area now. When it does
  // not (no tray, or one that has not taken the icon), minimise should
  // iconify rather than hide the window, so the user can always get it back;
  // and a backend whose tray goes away while the window is hidden shows the
  // window again by itself.
  [[nodiscard]] virtual bool hasTray() const = 0;

  // Adds the program icon with a tip text; clicks on it arrive as
  // Message::TrayNotify. False without a window or a tray. A second add
  // replaces the tip.
  virtual bool addTrayIcon(std::string_view tip) = 0;
  virtual void removeTrayIcon() = 0;

  // --- Menus and other players --------------------------------------------------

  // Pops up a menu of these items at a screen point (moved as needed to lie
  // on the screen), above every window. The item chosen arrives later as
  // Message::Command with its id in wParam; a menu left without a choice
  // (a click elsewhere, Escape) sends nothing. Nothing without a window.
  virtual void showMenu(std::span<const MenuItem> items, ScreenPoint at) = 0;

  // Called once at start, before the window exists, with the disk this
  // start plays: its music folder's absolute path, UTF-8. One player per
  // disk, the one the listener started last. When another player of this
  // user already runs on this display (session on Windows):
  // - on the same disk (the same folder; on Windows regardless of letter
  //   case), it is asked to bring its window to the front (its window
  //   procedure then receives SysCommand Restore, as from its notification
  //   icon) and the result is true: this process should end;
  // - on another disk, it is asked to fade out and end (its window
  //   procedure then receives Message::OtherDiskStarted), and this process
  //   plays: the result is false.
  // Unless it ends, this process becomes the player that later starts
  // find. False also when there is no display.
  [[nodiscard]] virtual bool handOffToRunningPlayer(std::string_view disk) = 0;

  // --- Event loop -------------------------------------------------------------

  // Runs the GUI thread: sleeps until the next tick of the frame clock
  // (kTickPeriod on a monotonic grid; missed ticks are skipped, never run in
  // a burst), an input event or a post; hands events to the window
  // procedure, runs posted functions and the tick callback. Returns on the
  // first pass after the window is gone, and at once if there is none.
  virtual void runUntilWindowGone() = 0;

  // Called from the tick callback: until something happens (an input event,
  // a message, a post, a change of the window's state), another tick would
  // change nothing, so the loop may stop ticking and sleep. The ticks go on
  // from the next grid point after the event. A hidden player then wakes
  // nobody 100 times a second. A platform may also go on ticking.
  virtual void restTicks() {}

  // Any thread. Runs fn on the GUI thread during the event loop, in posting
  // order. Functions still queued when the Platform is destroyed are dropped.
  virtual void post(std::function<void()> fn) = 0;

  // Any thread. Delivers a message to the window procedure from the event
  // loop (PostMessage); dropped if no window exists by then.
  virtual void postMessage(Message message, uintptr_t wParam, intptr_t lParam) = 0;

  // GUI thread. Calls the window procedure now and returns its result
  // (SendMessage); 0 without a window.
  virtual intptr_t sendMessage(Message message, uintptr_t wParam, intptr_t lParam) = 0;

  // What the system does with a message the core does not handle itself:
  // SysCommand Minimize iconifies, Restore restores, Close sends
  // Message::Close; Close destroys the window. Everything else: 0.
  virtual intptr_t defaultWindowProc(Message message, uintptr_t wParam, intptr_t lParam) = 0;

  // --- Keyboard lights ---------------------------------------------------------

  // Finds the device that drives the lights (see KeyboardLights.h): the
  // kernel's keyboard LEDs where this process may write them, else the
  // display's keyboard control, else none. False when there is none; the
  // other light operations then do nothing.
  virtual bool openKeyboardLights() = 0;
  // The current light flags (KeyboardLight bits); nullopt when not open or
  // unreadable.
  [[nodiscard]] virtual std::optional<uint32_t> queryKeyboardLights() = 0;
  // Sets the three lights from the three low bits (other bits ignored).
  // False when not open or the write failed.
  virtual bool setKeyboardLights(uint32_t flags) = 0;
  // Gives the device back to the lock keys (see KeyboardLightDevice::
  // handBack): the kernel LEDs get their triggers again, and the lights of
  // keys that are locked are lit when the lock states can be read.
  virtual void closeKeyboardLights() = 0;
  // The toggle states of the lock keys as KeyboardLight bits (Scroll 1,
  // Num 2, Caps 4); nullopt where they cannot be read.
  [[nodiscard]] virtual std::optional<uint32_t> lockStates() const = 0;

  // --- Shell -------------------------------------------------------------------

  // Opens a web address in the user's browser; does not wait. The address is
  // passed to the opener as one argument, never through a shell.
  virtual void openWebAddress(std::string_view url) = 0;

  // A modal message with an OK button; returns when the user has dismissed
  // it. False when it could not be shown (no display); nothing is printed,
  // so the caller decides where the text goes instead.
  virtual bool messageBox(std::string_view text, std::string_view caption) = 0;
};

// The platform of this build (X11 on Linux). Never null: without a display
// it still opens, and then createWindow fails, message boxes print, and the
// keyboard lights can only use the kernel's LEDs. GUI thread: the calling
// thread becomes the GUI thread.
[[nodiscard]] std::unique_ptr<Platform> openPlatform();

}  // namespace larkspin
