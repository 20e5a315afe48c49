#include "gfx/Blit.h"

#include "gfx/BlendRow.h"

#include <algorithm>

namespace larkspin {
namespace {

// Rows that a width and height describe, but never more than the span holds.
int64_t usableRows(size_t pixelCount, int32_t rowLength, int32_t rows) {
  if (rowLength <= 0 || rows <= 0) return 0;
  return std::min<int64_t>(rows, static_cast<int64_t>(pixelCount / static_cast<size_t>(rowLength)));
}

// Clips one axis: moves both starts past negative positions, then shortens
// the length to what both arrays hold. Returns the length left (may be <= 0).
int64_t clipAxis(int64_t& destinationStart, int64_t& sourceStart, int64_t length, int64_t destinationLimit,
                 int64_t sourceLimit) {
  const int64_t skip = std::max<int64_t>({0, -destinationStart, -sourceStart});
  destinationStart += skip;
  sourceStart += skip;
  length -= skip;
  return std::min({length, destinationLimit - destinationStart, sourceLimit - sourceStart});
}

}  // namespace

void blendBlit(const BlitRequest& request) {
  const auto global = static_cast<uint32_t>(std::clamp(request.alpha, 0, kFullAlpha));
  if (global == 0) return;  // a = 0 everywhere: the destination stays as it is

  int64_t dx = request.destinationX, dy = request.destinationY;
  int64_t sx = request.sourceX, sy = request.sourceY;
  const int64_t width = clipAxis(dx, sx, request.width, request.destinationWidth, request.sourceWidth);
  const int64_t height = clipAxis(dy, sy, request.height,
                                  usableRows(request.destinationPixels.size(), request.destinationWidth,
                                             request.destinationHeight),
                                  usableRows(request.sourcePixels.size(), request.sourceWidth, request.sourceHeight));
  if (width <= 0 || height <= 0) return;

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
