// The canvas's button operations: registration, hit test, hotkeys and the
// per-frame update.
#include "gfx/Blit.h"
#include "gfx/SkinCanvas.h"

#include <algorithm>

namespace larkspin {

void SkinCanvas::registerButton(int32_t id, int32_t imageIndex, int32_t x, int32_t y, int32_t hotkey) {
  // Looked up before the append, so an index that is not loaded throws and leaves the button list
  // as it was.
  const Surface& picture = image(imageIndex);
  buttons_.push_back(SkinButton{.id = id,
                                .imageIndex = imageIndex,
                                .x = x,
                                .y = y,
                                .width = picture.width(),
                                .height = picture.height() / 2,
                                .hotkey = hotkey,
                                .glow = 0});
}

int32_t SkinCanvas::hitTest(int32_t x, int32_t y) const {
  if (!enabled_) return 0;
  for (const SkinButton& button : buttons_) {
    // The rectangle test comes first and is cheap; the pixel test then lets a point on a
    // transparent part fall through to a later button.
    if (button.contains(x, y) && button.opaqueAt(image(button.imageIndex), x - button.x, y - button.y)) {
      return button.id;
    }
  }
  return 0;
}

int32_t SkinCanvas::hotkeyButton(int32_t keyCode) {
  if (keyCode == 0) return 0;
  for (SkinButton& button : buttons_) {
    if (button.hotkey == keyCode) {
      // updateButtons decays before it draws, so a hotkey flash first shows at 256 - 12 = 244 and,
      // if nothing lights the button again, reaches 0 on the 22nd update.
      button.glow = kFullGlow;
      return button.id;
    }
  }
  return 0;
}

void SkinCanvas::updateButtons(int32_t x, int32_t y, BlitList* record) {
  if (!enabled_) return;
  // During a capture the earlier id stays until the loop finds the held button under the pointer.
  if (!capturing_) hoveredButtonId_ = 0;
  bool hitOpen = true;
  for (SkinButton& button : buttons_) {
    // Decay runs before the hit test, so a button under the pointer is drawn at the full 256 and
    // not at 244.
    button.glow = std::max(button.glow - kGlowDecayPerFrame, 0);
    if (hitOpen && button.contains(x, y) && button.opaqueAt(image(button.imageIndex), x - button.x, y - button.y)) {
      // While another button is held, this one neither lights nor draws,
      // and the pointer may still find a button further on.
      if (capturing_ && capturedButtonId_ != button.id) continue;
      hoveredButtonId_ = button.id;
      // Closes the hit test but not the loop: the remaining buttons still have to decay and draw
      // their fading glow.
      hitOpen = false;
      if (!capturing_) {
        button.glow = kFullGlow;
      } else {
        // With glow 0 the check after this block is skipped, so the normal picture is not blended
        // over the pressed one.
        button.glow = 0;
        drawButtonPicture(button, button.height, kFullAlpha, record);
      }
    }
    if (button.glow > 0) drawButtonPicture(button, 0, button.glow, record);
  }
}

void SkinCanvas::drawButtonPicture(const SkinButton& button, int32_t sourceRow, int32_t alpha, BlitList* record) {
  BlitRequest request = blitRequest(backBuffer_, image(button.imageIndex));
  request.alpha = alpha;
  request.destinationX = button.x;
  request.destinationY = button.y;
  request.sourceY = sourceRow;
  request.width = button.width;
  request.height = button.height;
  if (record != nullptr) {
    // The request holds spans into the back buffer and the image, so both must keep their pixels
    // until the list has been drawn.
    record->push_back(request);
  } else {
    blendBlit(request);
  }
}

}  // namespace larkspin
