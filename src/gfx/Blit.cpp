/*
 * Clips a requested rectangle to both pixel arrays and blends what is left row by row. blendBlit
 * and blitDestinationRect use the same alpha clamp and the same clip, so the reported rectangle is
 * the one the blend goes over; a change to one must be made in the other. blitRequest fills in the
 * arrays and their sizes but leaves the rectangle at 0, so a caller has to set width and height
 * before anything is drawn.
 */
#include "gfx/Blit.h"

#include "gfx/BlendRow.h"

#include <algorithm>

namespace larkspin {
namespace {

// Rows that a width and height describe, but never more than the span holds.
int64_t usableRows(size_t pixelCount, int32_t rowLength, int32_t rows) {
  // Also keeps the division below from dividing by zero.
  if (rowLength <= 0 || rows <= 0) return 0;
  // The division rounds down, so a partial last row is not used: 100 pixels at a row length of 30
  // give 3 rows.
  return std::min<int64_t>(rows, static_cast<int64_t>(pixelCount / static_cast<size_t>(rowLength)));
}

// Clips one axis: moves both starts past negative positions, then shortens
// the length to what both arrays hold. Returns the length left (may be <= 0).
int64_t clipAxis(int64_t& destinationStart, int64_t& sourceStart, int64_t length, int64_t destinationLimit,
                 int64_t sourceLimit) {
  // The start further below zero sets the skip for both, which keeps source and destination in
  // step. With destination -3, source 0, length 10 and both limits 8, the skip is 3, the starts
  // become 0 and 3, and min(7, 8, 5) leaves 5.
  const int64_t skip = std::max<int64_t>({0, -destinationStart, -sourceStart});
  destinationStart += skip;
  sourceStart += skip;
  length -= skip;
  return std::min({length, destinationLimit - destinationStart, sourceLimit - sourceStart});
}

struct ClippedBlit {
  // 64-bit, because negating the lowest int32 or adding a length to a start could overflow 32
  // bits.
  int64_t dx = 0, dy = 0, sx = 0, sy = 0, width = 0, height = 0;
  [[nodiscard]] bool empty() const { return width <= 0 || height <= 0; }
};

ClippedBlit clip(const BlitRequest& request) {
  ClippedBlit c{request.destinationX, request.destinationY, request.sourceX, request.sourceY, 0, 0};
  c.width = clipAxis(c.dx, c.sx, request.width, request.destinationWidth, request.sourceWidth);
  c.height = clipAxis(c.dy, c.sy, request.height,
                      usableRows(request.destinationPixels.size(), request.destinationWidth, request.destinationHeight),
                      usableRows(request.sourcePixels.size(), request.sourceWidth, request.sourceHeight));
  return c;
}

template <class T>
bool sameSpan(std::span<T> a, std::span<T> b) {
  // Compares the address and size, not the pixels, so two equal requests can still draw different
  // pictures if the arrays changed in between.
  return a.data() == b.data() && a.size() == b.size();
}

}  // namespace

bool operator==(const BlitRequest& a, const BlitRequest& b) {
  return a.alpha == b.alpha && a.destinationX == b.destinationX && a.destinationY == b.destinationY &&
         a.sourceX == b.sourceX && a.sourceY == b.sourceY && a.width == b.width && a.height == b.height &&
         sameSpan(a.destinationPixels, b.destinationPixels) && a.destinationWidth == b.destinationWidth &&
         a.destinationHeight == b.destinationHeight && sameSpan(a.sourcePixels, b.sourcePixels) &&
         a.sourceWidth == b.sourceWidth && a.sourceHeight == b.sourceHeight;
}

PixelRect blitDestinationRect(const BlitRequest& request) {
  if (std::clamp(request.alpha, 0, kFullAlpha) == 0) return {};
  const ClippedBlit c = clip(request);
  if (c.empty()) return {};
  // A clip that is not empty ends within the destination's own int32 width and height, so these
  // casts lose nothing.
  return {static_cast<int32_t>(c.dx), static_cast<int32_t>(c.dy), static_cast<int32_t>(c.dx + c.width),
          static_cast<int32_t>(c.dy + c.height)};
}

void blendBlit(const BlitRequest& request) {
  const auto global = static_cast<uint32_t>(std::clamp(request.alpha, 0, kFullAlpha));
  if (global == 0) return;  // a = 0 everywhere: the destination stays as it is
  const ClippedBlit c = clip(request);
  if (c.empty()) return;
  const int64_t dx = c.dx, dy = c.dy, sx = c.sx, sy = c.sy, width = c.width, height = c.height;

  // Both row lengths are positive here: one of 0 or less would have left a clipped width of 0 or
  // less, and the blit would have ended above.
  const auto destinationStride = static_cast<size_t>(request.destinationWidth);
  const auto sourceStride = static_cast<size_t>(request.sourceWidth);
  for (int64_t r = 0; r < height; ++r) {
    uint32_t* destination = request.destinationPixels.data() + static_cast<size_t>(dy + r) * destinationStride +
                            static_cast<size_t>(dx);
    const uint32_t* source = request.sourcePixels.data() + static_cast<size_t>(sy + r) * sourceStride +
                             static_cast<size_t>(sx);
    gfx_detail::blendRow(destination, source, static_cast<size_t>(width), global);
  }
}

BlitRequest blitRequest(Surface& destination, const Surface& source) {
  BlitRequest request;
  request.destinationPixels = destination.pixels();
  request.destinationWidth = destination.width();
  request.destinationHeight = destination.height();
  request.sourcePixels = source.pixels();
  request.sourceWidth = source.width();
  request.sourceHeight = source.height();
  return request;
}

}  // namespace larkspin
