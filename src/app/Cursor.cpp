// The pointer's shape: the hand over a button in the cover scene and over
// the credits in the closing scene, the arrow elsewhere.
#include "app/PlayerApp.h"

namespace larkspin {

void PlayerApp::updateCursor() {
  if (creditsImage != nullptr && scene == Scene::Postcover) {
    const bool hand = creditsDragging || inCreditsArea(pointerClientPosition());
    platform_.setCursor(hand ? PointerCursor::Hand : PointerCursor::Arrow);
    return;
  }
  // Over the cover the cursor is set only when the hovered button changes.
  const int32_t hovered = canvas->hoveredButtonId();
  if (hovered == cursorButton) return;
  platform_.setCursor(hovered != 0 ? PointerCursor::Hand : PointerCursor::Arrow);
  cursorButton = hovered;
}

}  // namespace larkspin
