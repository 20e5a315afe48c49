// The main window and its procedure: creation, the notification icon, the
// window commands, and the mouse input that becomes window drags, button
// presses, slider and credits drags and scene dismissals.
#include "app/PlayerApp.h"
#include "app/WebAddress.h"

#include "platform/DisplayScale.h"
#include "platform/RowRuns.h"

#include <algorithm>

namespace larkspin {

namespace {
// The ticker stands this many frames before it first scrolls.
constexpr int32_t kTickerHoldAtStart = 200;
}  // namespace

void PlayerApp::createWindow() {
  platform_.setWindowProc(
      [this](Message message, uintptr_t wParam, intptr_t lParam) { return windowProc(message, wParam, lParam); });
  const Surface& backBuffer = canvas->backBuffer();
  WindowSpec spec;
  spec.width = backBuffer.width();
  spec.height = backBuffer.height();
  spec.title = identity.title;
  spec.className = std::string(kWindowClassName);
  // A layered window starts fully transparent and can be shown at once; a
  // shaped one is shown by the creation handling once it has its shape.
  spec.visibleAtCreation = platform_.layered();
  // The canvas holding its sheet lives until the window is gone.
  spec.font = &font;
  if (!platform_.createWindow(spec)) return;
  (void)platform_.addTrayIcon(trayTipText(identity));
}

intptr_t PlayerApp::windowProc(Message message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case Message::Create: onCreate(); break;
    case Message::Destroy: platform_.removeTrayIcon(); break;
    case Message::Close: return onClose();
    case Message::SetCursor:
      if (canvas->enabled() || (creditsImage != nullptr && scene == Scene::Postcover)) {
        updateCursor();
      } else {
        platform_.setCursor(PointerCursor::Arrow);
      }
      return 1;
    case Message::KeyDown: handleKeyDown(static_cast<uint32_t>(wParam)); break;
    case Message::KeyUp: handleSeekKeyUp(static_cast<uint32_t>(wParam)); break;
    case Message::SysCommand: return onSysCommand(wParam, lParam);
    case Message::MouseMove: onMouseMove(); break;
    case Message::LButtonDown: onPress(); break;
    case Message::LButtonUp: onRelease(lParam); break;
    case Message::RButtonUp: showPlayerMenu(platform_.pointerPosition()); break;
    case Message::ContextMenu: showPlayerMenu({pointParamX(lParam), pointParamY(lParam)}); return 0;
    case Message::MouseWheel: handleWheel(wheelRotation(wParam)); return 0;
    case Message::Command: runMenuChoice(static_cast<uint32_t>(wParam)); return 0;
    case Message::TrayNotify: onTrayNotify(lParam); return 1;
    case Message::OtherDiskStarted: fadeOutAndQuit(); return 0;
    default: break;
  }
  return platform_.defaultWindowProc(message, wParam, lParam);
}

void PlayerApp::onCreate() {
  ticker.setTickerHoldFrames(kTickerHoldAtStart);
  platform_.setCursor(PointerCursor::Arrow);
  const ScreenRect r = platform_.windowRect();
  const ScreenSize screen = platform_.screenSize();
  const ScreenPoint origin = platform_.screenOrigin();
  const ScreenPoint centred{origin.x + (r.left + screen.width - r.right) / 2,
                            origin.y + (r.top + screen.height - r.bottom) / 2};
  const auto cover = coverImage->pixels();
  auto backBuffer = canvas->backBuffer().pixels();
  std::copy_n(cover.begin(), std::min(cover.size(), backBuffer.size()), backBuffer.begin());
  present(*coverImage, centred);
  const auto coverRuns = opaqueRowRuns({coverImage->pixels(), coverImage->width(), coverImage->height()});
  if (!platform_.layered()) {
    platform_.setShape(coverRuns);
    platform_.showWindow(ShowCommand::Show);
  } else {
    // The soft edges stay, but clicks beside the cover reach what is below.
    platform_.setInputShape(coverRuns);
  }
  platform_.setTickCallback([this] { updateFrame(); });
}

intptr_t PlayerApp::onClose() {
  if (scene == Scene::Postcover && platform_.layered() && closing) closingSoundFade();
  runCommand(PlayerCommand::Close);
  // A close request never destroys the window by itself.
  return 1;
}

intptr_t PlayerApp::onSysCommand(uintptr_t command, intptr_t lParam) {
  switch (command) {
    case SysCommand::Minimize:
      platform_.showWindow(ShowCommand::Minimize);
      // Hidden to the notification area; with no tray to bring it back
      // from, the window stays iconified instead.
      if (platform_.hasTray()) platform_.showWindow(ShowCommand::Hide);
      return 0;
    case SysCommand::Restore:
      platform_.showWindow(ShowCommand::Show);
      platform_.showWindow(ShowCommand::Restore);
      return 0;
    case SysCommand::Close:
      // Chosen with the pointer from a window menu: at once, without a fade.
      if (lParam != 0) {
        platform_.destroyWindow();
        return 0;
      }
      break;
    default: break;
  }
  return platform_.defaultWindowProc(Message::SysCommand, command, lParam);
}

void PlayerApp::onMouseMove() {
  if (!platform_.hasCapture() || scene != Scene::Cover || canvas->capturedButtonId() != 0) return;
  const ScreenPoint pointer = platform_.pointerPosition();
  platform_.moveWindow({dragWindowStart.x + (pointer.x - dragCursorStart.x),
                        dragWindowStart.y + (pointer.y - dragCursorStart.y)});
}

void PlayerApp::onPress() {
  const ClientPoint point = pointerClientPosition();
  if (scene == Scene::Cover) {
    platform_.setCapture();
    const int32_t id = canvas->hitTest(point.x, point.y);
    if (id == 0) {
      dragCursorStart = platform_.pointerPosition();
      const ScreenRect rect = platform_.windowRect();
      dragWindowStart = {rect.left, rect.top};
    }
    canvas->setCapturedButtonId(id);
    canvas->setCapturing(true);
    return;
  }
  if (scene == Scene::Postcover && inCreditsArea(point)) {
    creditsScrollAtGrab = creditsScroll;
    creditsGrabY = platform_.pointerPosition().y;
    platform_.setCapture();
    creditsDragging = true;
  } else {
    dismissScene();
  }
  canvas->setCapturedButtonId(0);
  canvas->setCapturing(true);
}

void PlayerApp::onRelease(intptr_t lParam) {
  platform_.releaseCapture();
  if (scene == Scene::Cover) {
    const ClientPoint point{pointParamX(lParam), pointParamY(lParam)};
    const int32_t id = canvas->hitTest(point.x, point.y);
    const int32_t pressed = canvas->capturedButtonId();
    // A button acts only when released over itself; a slider wherever.
    const bool slider = pressed == static_cast<int32_t>(PlayerCommand::PositionSlider) ||
                        pressed == static_cast<int32_t>(PlayerCommand::VolumeSlider);
    if (pressed != 0 && (slider || pressed == id)) runCommand(pressed, point);
  }
  // The command may have destroyed the window; the canvas lives on until
  // the end of run.
  canvas->setCapturing(false);
  creditsDragging = false;
}

void PlayerApp::onTrayNotify(intptr_t mouseMessage) {
  const auto clicked = static_cast<Message>(mouseMessage);
  // Left and right clicks toggle the window; the menu has the middle one.
  if (clicked == Message::MButtonUp) {
    showPlayerMenu(platform_.pointerPosition());
    return;
  }
  if (clicked != Message::LButtonUp && clicked != Message::RButtonUp) return;
  platform_.sendMessage(Message::SysCommand,
                        platform_.windowMinimised() ? SysCommand::Restore : SysCommand::Minimize, 0);
}

ClientPoint PlayerApp::pointerClientPosition() const {
  const ScreenPoint pointer = platform_.pointerPosition();
  const ScreenPoint origin = platform_.clientOrigin();
  // Screen pixels to the skin's: an enlarged window shows each as a block.
  const int scale = platform_.windowScale();
  return {unscaledCoordinate(pointer.x - origin.x, scale), unscaledCoordinate(pointer.y - origin.y, scale)};
}

}  // namespace larkspin
