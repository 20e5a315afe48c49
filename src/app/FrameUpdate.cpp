// The player's heartbeat, once per 10 ms tick: the window fade, the sound
// analysis, the glow channels and keyboard lights, the scene sequence, and
// the frame composed into the back buffer and presented.
#include "app/PlayerApp.h"

#include "visuals/ComposeScene.h"

#include <algorithm>

namespace larkspin {

namespace {
// fadeLevel moves by this many levels per unit of fadeStep each frame.
constexpr int32_t kFadeLevelsPerStep = 8;
constexpr int32_t kOpaque = 255;
}  // namespace

void PlayerApp::updateFrame() {
  // 1. The closing scene has faded out, or any scene after another disk
  // started: the program ends.
  if (programEnds()) {
    platform_.destroyWindow();
    return;
  }
  // 2. The fade advances even while nothing is drawn.
  fadeLevel = std::clamp(fadeLevel + kFadeLevelsPerStep * fadeStep, 0, kOpaque);
  // 3. A hidden or minimised window is not drawn, and its scenes wait. Once
  // its fade has settled, and it will not end, the coming frames would do
  // nothing at all until something happens: the clock may rest until then.
  if ((platform_.windowExists() && !platform_.windowVisible()) || platform_.windowMinimised()) {
    if (!programEnds() && fadeSettled()) platform_.restTicks();
    return;
  }
  // 4.-6.
  followSoundOutput();
  spectrum.analyseSpectrum(audio_, channel);
  glow.updateGlow(spectrum);
  leds.updateKeyboardLeds(glow, lights_);
  // 7.-8. This frame shows the scene as it was before its rule ran. Only
  // what changed since the last frame is composed and drawn again.
  const SceneImages images = switchScene();
  Surface& backBuffer = canvas->backBuffer();
  // A window wholly under others shows nothing of its picture: every rule
  // of the frame runs, but nothing is composed, drawn or presented. The
  // composer and the painter compare with what they last drew, so the first
  // frame shown again draws all that changed meanwhile.
  const bool covered = platform_.windowCovered();
  if (fullRecomposition) {
    composer_.invalidate();
    overlayPainter_.invalidate();
  }
  if (!covered) {
    damage_.reset(backBuffer.width(), backBuffer.height());
    const visuals_detail::CoverGates gates =
        images.dataMap != nullptr ? visuals_detail::coverGates(spectrum, glow) : visuals_detail::CoverGates{};
    composer_.compose({images.base, images.over, images.dataMap}, gates, backBuffer, coverImage->pixels().size(),
                      damage_);
  }
  // 9.-12. The overlays are recorded, then drawn where they changed.
  overlays_.clear();
  const ClientPoint pointer = pointerClientPosition();
  canvas->updateButtons(pointer.x, pointer.y, &overlays_);
  updateCursor();
  if (tickerVisible) {
    ticker.updateTicker(font, nothingToPlay() && !soundUnavailable_, backBuffer.pixels(), backBuffer.width(),
                        backBuffer.height(), &overlays_);
  }
  if (canvas->enabled()) {
    drawPositionKnob(pointer);
    drawVolumeKnob(pointer);
  }
  if (scene == Scene::Postcover) drawCredits();
  if (covered) return;
  overlayPainter_.paint(overlays_, composer_, backBuffer, damage_, changedRects_);
  // 13.
  presentChanged(backBuffer, changedRects_);
}

bool PlayerApp::programEnds() const {
  return (scene == Scene::Postcover && closing && fadeLevel == 0 && fadeStep < 0) || (leaving_ && fadeLevel == 0);
}

bool PlayerApp::fadeSettled() const {
  return std::clamp(fadeLevel + kFadeLevelsPerStep * fadeStep, 0, kOpaque) == fadeLevel;
}

PlayerApp::SceneImages PlayerApp::switchScene() {
  switch (scene) {
    case Scene::Prelogo:
      canvas->setEnabled(false);
      tickerVisible = false;
      // The logo holds only while fully opaque; a click during the fade-in
      // fades out without waiting.
      if (fadeLevel == kOpaque && --logoHoldFrames == 0) fadeStep = -1;
      if (fadeStep < 0 && fadeLevel == 0) {
        scene = Scene::Cover;
        fadeStep = 1;
      }
      return {prelogoImage, nullptr, nullptr};
    case Scene::Cover:
      canvas->setEnabled(true);
      tickerVisible = true;
      if (fadeStep < 0 && fadeLevel == 0) {
        scene = Scene::Postcover;
        fadeStep = 1;
        creditsScroll = 0;
      }
      return {coverImage, coverOverImage, coverDataImage};
    case Scene::Postcover:
      canvas->setEnabled(false);
      canvas->setHoveredButtonId(0);
      tickerVisible = false;
      // With `closing` the scene stays, and the next frame ends the program.
      if (!closing && fadeStep < 0 && fadeLevel == 0) {
        scene = Scene::Cover;
        fadeStep = 1;
      }
      return {postcoverImage, postcoverOverImage, postcoverDataImage};
  }
  return {coverImage, coverOverImage, coverDataImage};
}

}  // namespace larkspin
