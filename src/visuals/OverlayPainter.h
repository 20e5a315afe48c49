// The frame's overlays (buttons, ticker glyphs, knobs, credits: every blend
// drawn over the composed scene) drawn again only where something changed.
//
// The frame update records its overlays as a list of blits. Against the
// last frame's list, a blit that went away or came new damages its
// rectangle; the scene's changed pixels are damaged already. Then each
// damaged rectangle that a blit covers, or covered, is put back to the
// composed cover and every blit is drawn again, in list order, clipped to
// the rectangle: every pixel ends up exactly as a full redraw would leave
// it, and nothing outside the damage is touched.
#pragma once

#include "gfx/Blit.h"
#include "visuals/CoverComposer.h"
#include "visuals/FrameDamage.h"

#include <cstdint>
#include <vector>

namespace larkspin {

class OverlayPainter {
 public:
  // Adds the overlays' changes to the damage, brings the damaged parts of
  // the back buffer up to date, and hands back the damage as rectangles in
  // `changed`. Keeps the list (swapped: `overlays` holds the last frame's
  // afterwards).
  void paint(BlitList& overlays, const CoverComposer& composer, Surface& backBuffer, FrameDamage& damage,
             std::vector<PixelRect>& changed);

  // The next paint draws every blit.
  void invalidate() { last_.clear(); }

 private:
  BlitList last_;
  std::vector<PixelRect> lastRects_;
  std::vector<PixelRect> rects_;
  std::vector<PixelRect> gone_;
  std::vector<size_t> touched_;  // this frame's blits under the damage, in order
};

// The part of a blit that falls inside `clip`, as a blit of its own.
[[nodiscard]] BlitRequest clippedBlit(const BlitRequest& blit, const PixelRect& clip);

}  // namespace larkspin
