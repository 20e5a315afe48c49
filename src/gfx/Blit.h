// The one alpha blend for everything drawn over the back buffer: buttons,
// slider knobs, credits and glyphs.
//
// For every pixel of the rectangle, with S the source pixel, D the
// destination pixel and g the global alpha (0..256):
//   a = (alpha of S * g) >> 8
//   each colour = ((S * a) >> 8) + ((D * (256 - a)) >> 8)
//   alpha = alpha of D, never changed
// Both products are shifted separately, so an opaque 255 at g = 256 gives 254.
// Source colours are weighted by the source alpha whether or not the image
// was premultiplied on load.
//
// Safety: the rectangle is clipped to both arrays (using the widths and the
// heights given, and never more rows than a span holds), and the global alpha
// is clamped to 0..256. A request that lies inside both arrays blends exactly
// as above; whatever lies outside is skipped, the source moving with the
// destination so that what is drawn stays where it would have been. The two
// arrays must not overlap.
#pragma once

#include "gfx/PixelRect.h"
#include "gfx/Surface.h"

#include <cstdint>
#include <span>
#include <vector>

namespace larkspin {

inline constexpr int32_t kFullAlpha = 256;

struct BlitRequest {
  int32_t alpha = kFullAlpha;   // global strength: 0 draws nothing, 256 full
  int32_t destinationX = 0;     // left edge of the rectangle in the destination
  int32_t destinationY = 0;     // top edge of the rectangle in the destination
  int32_t sourceX = 0;
  int32_t sourceY = 0;
  int32_t width = 0;            // pixels per row; 0 or less draws nothing
  int32_t height = 0;           // rows; 0 or less draws nothing
  std::span<uint32_t> destinationPixels;
  int32_t destinationWidth = 0;   // row length in pixels
  int32_t destinationHeight = 0;  // rows
  std::span<const uint32_t> sourcePixels;
  int32_t sourceWidth = 0;
  int32_t sourceHeight = 0;

  // Same numbers and the same arrays (by address and size).
  friend bool operator==(const BlitRequest& a, const BlitRequest& b);
};

void blendBlit(const BlitRequest& request);

// The destination pixels blendBlit writes for this request after clipping;
// empty when it writes none (alpha 0 included).
[[nodiscard]] PixelRect blitDestinationRect(const BlitRequest& request);

// Blits recorded to be drawn later, in order (a frame's overlays).
using BlitList = std::vector<BlitRequest>;

// A request over the two whole surfaces: arrays, widths and heights filled in,
// alpha 256, rectangle and positions 0.
[[nodiscard]] BlitRequest blitRequest(Surface& destination, const Surface& source);

}  // namespace larkspin
