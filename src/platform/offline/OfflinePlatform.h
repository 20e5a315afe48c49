// The Platform with no display: a window that exists only in memory, a
// frame clock that ticks when its owner says so, and the last presented
// picture kept as the screen would show it. larkspin-kit draws the player's
// frames through it, and tests use it where the real pictures matter.
//
// Behaviour. createWindow always succeeds for a positive size (there is no
// display to refuse it) and sends Message::Create; destroyWindow sends
// Message::Destroy. The pointer stays far off the window, so no button is
// ever hovered, and no mouse or key input arrives unless sent. There is no
// notification area and no keyboard light device. Message boxes cannot be
// shown (the caller says it elsewhere); web addresses are not opened.
//
// Time. tick() is one 10 ms frame: the posted functions, then the tick
// callback. runUntilWindowGone ticks back to back, with no waiting, until
// the window is gone.
//
// Threads. GUI thread only (the thread that made it), except post and
// postMessage.
#pragma once

#include "platform/Platform.h"
#include "platform/PostQueue.h"
#include "platform/SystemDefaults.h"

#include <vector>

namespace larkspin {

// What the screen shows of the window: premultiplied 32-bit pixels (blue in
// the low byte, then green, red, alpha), rows top-down, the window's
// opacity already applied. Empty until the first presentation.
struct WindowPicture {
  std::vector<uint32_t> pixels;
  int32_t width = 0;
  int32_t height = 0;

  [[nodiscard]] PixelView view() const { return {pixels, width, height}; }
};

class OfflinePlatform final : public Platform {
 public:
  // `layered`: whether the window takes the per-pixel-alpha path (present)
  // or the opaque, shaped one (presentOpaque, setShape).
  explicit OfflinePlatform(bool layered = true) : layered_(layered) {}

  // One frame: runs the posted functions, then the tick callback. False,
  // doing nothing, when there is no window.
  bool tick();

  // The window as the last presentation left it. Layered: the picture with
  // every byte scaled by the opacity. Opaque: the colour bytes with alpha
  // 255 inside the shape (everywhere without one) and all-zero pixels
  // outside it.
  [[nodiscard]] const WindowPicture& picture() const { return picture_; }
  // How many presentations there have been.
  [[nodiscard]] uint64_t presentCount() const { return presentCount_; }

  [[nodiscard]] bool layered() const override { return layered_; }
  void setWindowProc(WindowProc proc) override { proc_ = std::move(proc); }
  void setTickCallback(TickCallback tick) override { tick_ = std::move(tick); }
  bool createWindow(const WindowSpec& spec) override;
  void destroyWindow() override;
  [[nodiscard]] bool windowExists() const override { return exists_; }
  [[nodiscard]] bool windowVisible() const override { return exists_ && visible_; }
  [[nodiscard]] bool windowMinimised() const override { return exists_ && minimised_; }
  [[nodiscard]] ScreenRect windowRect() const override;
  void moveWindow(ScreenPoint topLeft) override;
  void showWindow(ShowCommand command) override;
  [[nodiscard]] ScreenSize screenSize() const override { return kScreen; }
  [[nodiscard]] ScreenPoint screenOrigin() const override { return {}; }

  void present(PixelView picture, uint8_t opacity) override;
  void presentOpaque(PixelView picture) override;
  void setShape(std::span<const RowRun> runs) override { shape_.assign(runs.begin(), runs.end()); }
  // No input arrives but what is sent, so there is nothing to shape.
  void setInputShape(std::span<const RowRun> /*runs*/) override {}

  [[nodiscard]] ScreenPoint pointerPosition() const override { return kPointerAway; }
  [[nodiscard]] ScreenPoint clientOrigin() const override { return topLeft_; }
  void setCapture() override { captured_ = exists_; }
  void releaseCapture() override { captured_ = false; }
  [[nodiscard]] bool hasCapture() const override { return captured_; }
  void setCursor(PointerCursor /*shape*/) override {}

  [[nodiscard]] bool hasTray() const override { return false; }
  bool addTrayIcon(std::string_view /*tip*/) override { return false; }
  void removeTrayIcon() override {}
  // Nobody is there to choose.
  void showMenu(std::span<const MenuItem> /*items*/, ScreenPoint /*at*/) override {}
  // Offline frames never meet another player.
  [[nodiscard]] bool handOffToRunningPlayer(std::string_view /*disk*/) override { return false; }

  void runUntilWindowGone() override;
  void post(std::function<void()> fn) override { posted_.post(std::move(fn)); }
  void postMessage(Message message, uintptr_t wParam, intptr_t lParam) override;
  intptr_t sendMessage(Message message, uintptr_t wParam, intptr_t lParam) override;
  intptr_t defaultWindowProc(Message message, uintptr_t wParam, intptr_t /*lParam*/) override {
    return systemDefault(*this, message, wParam);
  }

  bool openKeyboardLights() override { return false; }
  [[nodiscard]] std::optional<uint32_t> queryKeyboardLights() override { return std::nullopt; }
  bool setKeyboardLights(uint32_t /*flags*/) override { return false; }
  void closeKeyboardLights() override {}
  [[nodiscard]] std::optional<uint32_t> lockStates() const override { return std::nullopt; }

  void openWebAddress(std::string_view /*url*/) override {}
  bool messageBox(std::string_view /*text*/, std::string_view /*caption*/) override { return false; }

 private:
  // A nominal screen for centring, and a pointer far outside any window on it.
  static constexpr ScreenSize kScreen{1280, 1024};
  static constexpr ScreenPoint kPointerAway{-30000, -30000};

  // The picture at the window's top-left, clipped to the window; what it
  // does not cover is left empty.
  void capture(PixelView picture);

  const bool layered_;
  WindowProc proc_;
  TickCallback tick_;
  bool exists_ = false;
  bool visible_ = false;
  bool minimised_ = false;
  bool captured_ = false;
  ScreenPoint topLeft_{};
  ScreenSize size_{};
  std::vector<RowRun> shape_;
  WindowPicture picture_;
  uint64_t presentCount_ = 0;
  PostQueue posted_;
};

}  // namespace larkspin
