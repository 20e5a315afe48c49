// The scrolling credits of the closing scene: a window 113 rows tall at
// column 160, rows 119..231, through which the credits picture rises one
// row every two frames, or follows the pointer while dragged.
#include "app/PlayerApp.h"

namespace larkspin {

namespace {

constexpr int32_t kCreditsLeft = 160;
constexpr int32_t kCreditsTop = 119;
constexpr int32_t kCreditsBottom = 231;  // the last row drawn
constexpr int32_t kCreditsRows = kCreditsBottom - kCreditsTop + 1;  // 113
// The area that takes a press or shows the hand reaches one row further.
constexpr int32_t kCreditsAreaBottom = 232;
constexpr int32_t kCreditsAlpha = 220;

}  // namespace

bool PlayerApp::inCreditsArea(ClientPoint point) const {
  if (creditsImage == nullptr) return false;
  return point.x >= kCreditsLeft && point.x <= kCreditsLeft + creditsImage->width() && point.y >= kCreditsTop &&
         point.y <= kCreditsAreaBottom;
}

void PlayerApp::drawCredits() {
  if (creditsDragging) {
    // Moving the pointer up by one pixel moves the credits up by one row
    // (a pixel of the skin: an enlarged window shows each as a block).
    creditsScroll = creditsScrollAtGrab + 2 * (creditsGrabY - platform_.pointerPosition().y) / platform_.windowScale();
    if (creditsScroll < 0) creditsScroll = 0;
  }
  int32_t p = creditsScroll >> 1;  // half rows to rows, rounded down
  const int32_t height = creditsImage->height();
  if (p > height + kCreditsRows) {
    creditsScroll = 0;
    p = 0;
  }
  // Image row k sits at window row 231 - p + k.
  if (p < kCreditsRows) {
    blendImage(*creditsImage, kCreditsLeft, kCreditsBottom - p, 0, p, kCreditsAlpha);
  } else if (p < height) {
    blendImage(*creditsImage, kCreditsLeft, kCreditsTop, p - (kCreditsRows - 1), kCreditsRows, kCreditsAlpha);
  } else {
    blendImage(*creditsImage, kCreditsLeft, kCreditsTop, p - (kCreditsRows - 1), height - p + (kCreditsRows - 1),
               kCreditsAlpha);
  }
  creditsScroll += 1;
}

}  // namespace larkspin
