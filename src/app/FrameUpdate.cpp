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
  // 1. The closing scene has faded out: the program ends.
  if (scene == Scene::Postcover && closing && fadeLevel == 0 && fadeStep < 0) {
    platform_.destroyWindow();
    return;
  }
  // 2. The fade advances even while nothing is drawn.
  fadeLevel = std::clamp(fadeLevel + kFadeLevelsPerStep * fadeStep, 0, kOpaque);
  // 3. A hidden or minimised window is not drawn, and its scenes wait.
  if ((platform_.windowExists() && !platform_.windowVisible()) || platform_.windowMinimised()) return;
  // 4.-6.
  spectrum.analyseSpectrum(audio_, channel);
  glow.updateGlow(spectrum);
  leds.updateKeyboardLeds(glow, lights_);
  // 7.-8. This frame shows the scene as it was before its rule ran.
  const SceneImages images = switchScene();
  Surface& backBuffer = canvas->backBuffer();
  composeScene(spectrum, glow, *images.base, images.over, images.dataMap, backBuffer, coverImage->pixels().size());
  // 9.
  const ClientPoint pointer = pointerClientPosition();
  canvas->updateButtons(pointer.x, pointer.y);
  updateCursor();
  // 10.-12.
  if (tickerVisible) {
    ticker.updateTicker(font, nothingToPlay() && !soundUnavailable_, backBuffer.pixels(), backBuffer.width(), backBuffer.height());
  }
  if (canvas->enabled()) {
    drawPositionKnob(pointer);
    drawVolumeKnob(pointer);
  }
  if (scene == Scene::Postcover) drawCredits();
  // 13.
  present(backBuffer, std::nullopt);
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
