#include "visuals/OverlayPainter.h"

#include <algorithm>

namespace larkspin {

namespace {

// Most frames keep their blits in place: look there first.
[[nodiscard]] bool contains(const BlitList& list, const BlitRequest& blit, size_t hint) {
  if (hint < list.size() && list[hint] == blit) return true;
  for (const BlitRequest& other : list)
    if (other == blit) return true;
  return false;
}

}  // namespace

BlitRequest clippedBlit(const BlitRequest& blit, const PixelRect& clip) {
  const PixelRect drawn = blitDestinationRect(blit);
  const PixelRect part = intersection(drawn, clip);
  BlitRequest out = blit;
  if (part.empty()) {
    out.width = 0;
    return out;
  }
  out.sourceX += part.left - blit.destinationX;
  out.sourceY += part.top - blit.destinationY;
  out.destinationX = part.left;
  out.destinationY = part.top;
  out.width = part.width();
  out.height = part.height();
  return out;
}

void OverlayPainter::paint(BlitList& overlays, const CoverComposer& composer, Surface& backBuffer,
                           FrameDamage& damage, std::vector<PixelRect>& changed) {
  gone_.clear();
  for (size_t i = 0; i < last_.size(); ++i) {
    if (contains(overlays, last_[i], i) || lastRects_[i].empty()) continue;
    gone_.push_back(lastRects_[i]);
    damage.addRect(lastRects_[i]);
  }
  rects_.resize(overlays.size());
  for (size_t i = 0; i < overlays.size(); ++i) {
    rects_[i] = blitDestinationRect(overlays[i]);
    if (!rects_[i].empty() && !contains(last_, overlays[i], i)) damage.addRect(rects_[i]);
  }
  damage.collectRects(changed);
  // Most blits lie where nothing changed: only those under the damage are
  // looked at against each of its rectangles.
  std::erase_if(gone_, [&](const PixelRect& rect) { return !damage.touches(rect); });
  touched_.clear();
  for (size_t i = 0; i < overlays.size(); ++i)
    if (damage.touches(rects_[i])) touched_.push_back(i);
  for (const PixelRect& area : changed) {
    // Where a blit lies or lay, the whole rectangle is put back to the
    // composed cover in one copy (its other pixels hold the cover already:
    // row-long copies, not a short one per blit and row), then every blit
    // is drawn over it again, in order.
    const auto under = [&](const PixelRect& rect) { return overlaps(rect, area); };
    if (std::none_of(gone_.begin(), gone_.end(), under) &&
        std::none_of(touched_.begin(), touched_.end(), [&](size_t i) { return under(rects_[i]); }))
      continue;
    composer.recompose(area, backBuffer);
    for (size_t i : touched_)
      if (overlaps(rects_[i], area)) blendBlit(clippedBlit(overlays[i], area));
  }
  last_.swap(overlays);
  lastRects_.swap(rects_);
}

}  // namespace larkspin
