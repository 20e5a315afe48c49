// Putting a finished picture on the screen: per-pixel alpha with fadeLevel
// as the window's opacity where the window is layered, an opaque copy into
// the shaped window otherwise (fades are then not visible). The window moves
// after its picture is updated on both paths.
#include "app/PlayerApp.h"

#include <algorithm>

namespace larkspin {

void PlayerApp::present(const Surface& picture, std::optional<ScreenPoint> position) {
  const PixelView view{picture.pixels(), picture.width(), picture.height()};
  if (platform_.layered()) {
    platform_.present(view, static_cast<uint8_t>(std::clamp(fadeLevel, 0, 255)));
  } else {
    platform_.presentOpaque(view);
  }
  if (position) platform_.moveWindow(*position);
}

}  // namespace larkspin
