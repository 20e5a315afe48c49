// Putting a finished picture on the screen: per-pixel alpha with fadeLevel
// as the window's opacity where the window is layered, an opaque copy into
// the shaped window otherwise (fades are then not visible). The window moves
// after its picture is updated on both paths.
#include "app/PlayerApp.h"

#include <algorithm>

namespace larkspin {

void PlayerApp::present(const Surface& picture, std::optional<ScreenPoint> position) {
  const PixelView view{picture.pixels(), picture.width(), picture.height()};
  const auto opacity = static_cast<uint8_t>(std::clamp(fadeLevel, 0, 255));
  if (platform_.layered()) {
    platform_.present(view, opacity);
  } else {
    platform_.presentOpaque(view);
  }
  presentedOpacity_ = opacity;
  if (position) platform_.moveWindow(*position);
}

void PlayerApp::presentChanged(const Surface& picture, std::span<const PixelRect> changed) {
  const PixelView view{picture.pixels(), picture.width(), picture.height()};
  const auto opacity = static_cast<uint8_t>(std::clamp(fadeLevel, 0, 255));
  if (platform_.layered()) {
    if (changed.empty() && opacity == presentedOpacity_) return;
    platform_.presentChanged(view, opacity, changed);
  } else {
    // The opaque path shows no fades: only the picture matters.
    if (changed.empty() && presentedOpacity_ >= 0) return;
    platform_.presentOpaqueChanged(view, changed);
  }
  presentedOpacity_ = opacity;
}

}  // namespace larkspin
