/*
 * Builds both pointer shapes once, in the constructor, and keeps them for later lookups. The
 * hand's picture is reduced to two bitmaps, one choosing black or white and one choosing which
 * pixels show, and the server joins them into a cursor. An empty handle from that path selects the
 * font cursor instead.
 */
#include "platform/x11/Cursors.h"

#include "platform/ProgramResources.h"

#include <X11/cursorfont.h>

#include <vector>

namespace larkspin::x11 {

namespace {

// A 1-bit picture in the layout XCreateBitmapFromData reads: rows padded to
// whole bytes, the leftmost pixel in the lowest bit.
template <typename Predicate>
[[nodiscard]] std::vector<char> packBits(const Surface& picture, Predicate lit) {
  const int32_t rowBytes = (picture.width() + 7) / 8;
  std::vector<char> bits(static_cast<size_t>(rowBytes) * static_cast<size_t>(picture.height()), 0);
  for (int32_t y = 0; y < picture.height(); ++y) {
    for (int32_t x = 0; x < picture.width(); ++x) {
      if (!lit(picture.at(x, y))) continue;
      // For x = 10 this sets bit 2 of the row's second byte.
      bits[static_cast<size_t>(y * rowBytes + x / 8)] |= static_cast<char>(1 << (x % 8));
    }
  }
  return bits;
}

[[nodiscard]] bool solid(uint32_t pixel) { return (pixel >> 24) >= 128; }

[[nodiscard]] bool dark(uint32_t pixel) {
  // The weights add up to 10, so luma stays within 0 to 255: full green gives 153 and counts as
  // light, full red gives 76 and counts as dark.
  const uint32_t luma = (((pixel >> 16) & 0xFF) * 3 + ((pixel >> 8) & 0xFF) * 6 + (pixel & 0xFF)) / 10;
  return solid(pixel) && luma < 128;
}

[[nodiscard]] CursorHandle makeHand(Display* display, Window root) {
  const Surface picture = handCursorPicture();
  if (picture.empty()) return {};
  const auto width = static_cast<unsigned>(picture.width());
  const auto height = static_cast<unsigned>(picture.height());
  const std::vector<char> source = packBits(picture, dark);
  const std::vector<char> mask = packBits(picture, solid);
  const PixmapHandle sourceBitmap(display, XCreateBitmapFromData(display, root, source.data(), width, height));
  const PixmapHandle maskBitmap(display, XCreateBitmapFromData(display, root, mask.data(), width, height));
  if (!sourceBitmap || !maskBitmap) return {};
  XColor black{};
  XColor white{};
  white.red = white.green = white.blue = 0xFFFF;
  // The hot spot must lie inside the bitmap, or the server answers with BadMatch.
  return CursorHandle(display, XCreatePixmapCursor(display, sourceBitmap.get(), maskBitmap.get(), &black, &white,
                                                   static_cast<unsigned>(kHandCursorHotSpot.x),
                                                   static_cast<unsigned>(kHandCursorHotSpot.y)));
}

}  // namespace

Cursors::Cursors(Display* display, Window root)
    : arrow_(display, XCreateFontCursor(display, XC_left_ptr)), hand_(makeHand(display, root)) {
  if (!hand_) hand_ = CursorHandle(display, XCreateFontCursor(display, XC_hand2));
}

}  // namespace larkspin::x11
