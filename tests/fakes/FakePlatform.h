// A Platform for the core's tests: no display, everything recorded,
// everything settable. Tests drive the core through the registered window
// procedure (send / post + runPosted) and the tick callback (tick), and read
// back what the core asked of the platform.
//
// Behaviour kept from the real backends, so that core logic meets the same
// rules: createWindow sends Message::Create with the window existing;
// destroyWindow sends Message::Destroy first; runUntilWindowGone fires ticks
// until the window is gone (bounded, see maxTicks); defaultWindowProc does
// what Platform.h says. Single-threaded except post / postMessage.
#pragma once

#include "platform/Platform.h"
#include "platform/PostQueue.h"

#include <string>
#include <vector>

namespace larkspin::testing {

class FakePlatform final : public Platform {
 public:
  struct Presented {
    int32_t width = 0;
    int32_t height = 0;
    uint8_t opacity = 0;  // 255 for presentOpaque
    bool opaque = false;
    // What the window shows (before opacity): the picture as given, or for
    // a partial present the last one with the changed rectangles copied in.
    std::vector<uint32_t> pixels;
    bool partial = false;
    std::vector<PixelRect> changed;  // of a partial present
  };
  struct SentMessage {
    Message message{};
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
  };
  enum class Call { ShowWindow, Move, Capture, Release, Cursor, TrayAdd, TrayRemove, Destroy };

  // --- What tests set ---------------------------------------------------------
  bool layeredWindows = true;
  bool trayAvailable = true;
  bool createSucceeds = true;
  std::string whyNoWindowText;  // what whyNoWindow() says
  bool lightsAvailable = true;
  ScreenSize screen{1280, 1024};
  ScreenPoint screenTopLeft{};  // screenOrigin()
  ScreenPoint pointer{};
  std::optional<uint32_t> locks = 0;  // lockStates(); nullopt: unreadable
  uint32_t lights = 0;          // the device's current flags (query / set)
  bool lightsQueryFails = false;
  bool messageBoxesShow = true;  // false: as without a display
  // false: `presents` holds only what the window shows now, updated in
  // place as a real window's buffer is (for measurements).
  bool keepPresentHistory = true;
  bool otherPlayerRunning = false;  // handOffToRunningPlayer's answer
  int scale = 1;                    // windowScale()
  // runUntilWindowGone gives up after this many ticks (a core that never
  // ends must not hang its test).
  int maxTicks = 100000;

  // --- What tests read ----------------------------------------------------------
  std::vector<Presented> presents;
  std::vector<std::vector<RowRun>> shapes;
  std::vector<std::vector<RowRun>> inputShapes;
  std::vector<ScreenPoint> moves;
  std::vector<ShowCommand> showCommands;
  std::vector<PointerCursor> cursors;
  std::vector<std::string> trayTips;   // each add
  int trayRemovals = 0;
  int captures = 0;
  int releases = 0;
  std::vector<uint32_t> lightWrites;   // each setKeyboardLights
  int lightOpens = 0;
  int lightCloses = 0;
  std::vector<std::string> openedAddresses;
  std::vector<std::pair<std::string, std::string>> messageBoxes;  // text, caption
  struct ShownMenu {
    std::vector<MenuItem> items;
    ScreenPoint at;
  };
  std::vector<ShownMenu> menus;
  int handOffs = 0;
  std::vector<std::string> handOffDisks;  // each hand-off's disk
  std::vector<Call> calls;  // the order of window-affecting calls
  WindowSpec createdWith;
  int ticksFired = 0;
  // restTicks: how often the core asked, and whether ticks then stop
  // firing until the next message, post or window change, as the real
  // loops do (false: they go on firing, as if the platform ignored it).
  int restsAsked = 0;
  // The window lies wholly under others.
  bool covered = false;
  bool honourRest = true;
  [[nodiscard]] bool ticksResting() const { return resting_; }

  // --- Driving the core ---------------------------------------------------------
  // Sends a message to the registered window procedure now; 0 without a window.
  intptr_t send(Message message, uintptr_t wParam = 0, intptr_t lParam = 0);
  // Mouse helpers: client coordinates, packed as the backend packs them.
  intptr_t mouse(Message message, int32_t x, int32_t y, uintptr_t keys = 0);
  // Counts `count` ticks of the clock (while the window exists), firing the
  // tick callback for each unless the ticks rest.
  void tick(int count = 1);
  // Runs what post / postMessage queued, in order.
  size_t runPosted();
  // The window rectangle and state as a window manager would change them.
  void setWindowRect(ScreenRect rect) { rect_ = rect; }
  void setMinimised(bool minimised) {
    minimised_ = minimised;
    resting_ = false;
  }
  void setVisible(bool visible) {
    visible_ = visible;
    resting_ = false;
  }

  // --- Platform -------------------------------------------------------------------
  [[nodiscard]] bool layered() const override { return layeredWindows; }
  void setWindowProc(WindowProc proc) override { proc_ = std::move(proc); }
  void setTickCallback(TickCallback tick) override { tick_ = std::move(tick); }
  bool createWindow(const WindowSpec& spec) override;
  void destroyWindow() override;
  [[nodiscard]] bool windowExists() const override { return exists_; }
  [[nodiscard]] std::string whyNoWindow() const override { return whyNoWindowText; }
  [[nodiscard]] bool windowVisible() const override { return exists_ && visible_; }
  [[nodiscard]] bool windowMinimised() const override { return exists_ && minimised_; }
  [[nodiscard]] bool windowCovered() const override { return exists_ && covered; }
  [[nodiscard]] ScreenRect windowRect() const override { return exists_ ? rect_ : ScreenRect{}; }
  void moveWindow(ScreenPoint topLeft) override;
  void showWindow(ShowCommand command) override;
  [[nodiscard]] int windowScale() const override { return scale; }
  [[nodiscard]] ScreenSize screenSize() const override { return screen; }
  [[nodiscard]] ScreenPoint screenOrigin() const override { return screenTopLeft; }
  void present(PixelView picture, uint8_t opacity) override;
  void presentOpaque(PixelView picture) override;
  void presentChanged(PixelView picture, uint8_t opacity, std::span<const PixelRect> changed) override;
  void presentOpaqueChanged(PixelView picture, std::span<const PixelRect> changed) override;
  void setShape(std::span<const RowRun> runs) override { shapes.emplace_back(runs.begin(), runs.end()); }
  void setInputShape(std::span<const RowRun> runs) override { inputShapes.emplace_back(runs.begin(), runs.end()); }
  [[nodiscard]] ScreenPoint pointerPosition() const override { return pointer; }
  [[nodiscard]] ScreenPoint clientOrigin() const override { return {rect_.left, rect_.top}; }
  void setCapture() override;
  void releaseCapture() override;
  [[nodiscard]] bool hasCapture() const override { return captured_; }
  void setCursor(PointerCursor shape) override;
  [[nodiscard]] bool hasTray() const override { return trayAvailable; }
  bool addTrayIcon(std::string_view tip) override;
  void removeTrayIcon() override;
  [[nodiscard]] bool trayIconShown() const { return trayShown_; }
  void showMenu(std::span<const MenuItem> items, ScreenPoint at) override {
    if (exists_) menus.push_back({{items.begin(), items.end()}, at});
  }
  [[nodiscard]] bool handOffToRunningPlayer(std::string_view disk) override {
    ++handOffs;
    handOffDisks.emplace_back(disk);
    return otherPlayerRunning;
  }
  void runUntilWindowGone() override;
  void restTicks() override {
    ++restsAsked;
    resting_ = honourRest;
  }
  void post(std::function<void()> fn) override { posted_.post(std::move(fn)); }
  void postMessage(Message message, uintptr_t wParam, intptr_t lParam) override;
  intptr_t sendMessage(Message message, uintptr_t wParam, intptr_t lParam) override { return send(message, wParam, lParam); }
  intptr_t defaultWindowProc(Message message, uintptr_t wParam, intptr_t lParam) override;
  // Every message that went through defaultWindowProc.
  std::vector<SentMessage> defaulted;
  bool openKeyboardLights() override;
  [[nodiscard]] std::optional<uint32_t> queryKeyboardLights() override;
  bool setKeyboardLights(uint32_t flags) override;
  void closeKeyboardLights() override;
  [[nodiscard]] std::optional<uint32_t> lockStates() const override { return locks; }
  void openWebAddress(std::string_view url) override { openedAddresses.emplace_back(url); }
  bool messageBox(std::string_view text, std::string_view caption) override {
    if (messageBoxesShow) messageBoxes.emplace_back(std::string(text), std::string(caption));
    return messageBoxesShow;
  }

 private:
  void presentPart(PixelView picture, uint8_t opacity, bool opaque, std::span<const PixelRect> changed);

  WindowProc proc_;
  TickCallback tick_;
  bool exists_ = false;
  bool visible_ = false;
  bool minimised_ = false;
  bool resting_ = false;
  bool captured_ = false;
  bool trayShown_ = false;
  bool lightsOpen_ = false;
  ScreenRect rect_{};
  PostQueue posted_;
};

}  // namespace larkspin::testing
