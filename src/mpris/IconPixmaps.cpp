/*
 * Turns the program's pictures into one pixmap for each wanted side: a source is chosen by its
 * width alone, then resampled by area into bytes with straight alpha. Sides of 0 or less and empty
 * pictures are passed over, so the result can be shorter than the list of sides.
 */
#include "mpris/IconPixmaps.h"

#include <algorithm>

namespace larkspin::mpris {

namespace {

[[nodiscard]] const Surface* sourceFor(std::span<const Surface> pictures, int32_t side) {
  const Surface* best = nullptr;
  for (const Surface& picture : pictures) {
    if (picture.empty()) continue;
    // An exact match ends the search. Otherwise the order of the pictures does not matter: for
    // side 24, widths 16, 48, 32 make best 16, then 48, then 32.
    if (picture.width() == side) return &picture;
    const bool larger = picture.width() > side;
    if (best == nullptr) {
      best = &picture;
    } else if (larger && (best->width() < side || picture.width() < best->width())) {
      best = &picture;  // the smallest of the larger ones
    } else if (!larger && best->width() < side && picture.width() > best->width()) {
      best = &picture;  // the largest of the smaller ones, while no larger one is known
    }
  }
  return best;
}

// The part of source pixel `index` that the span [from, to) covers.
[[nodiscard]] double overlap(int32_t index, double from, double to) {
  return std::max(0.0, std::min(to, index + 1.0) - std::max(from, static_cast<double>(index)));
}

[[nodiscard]] IconPixmap resampled(const Surface& picture, int32_t side) {
  IconPixmap out{side, side, std::vector<uint8_t>(static_cast<size_t>(side) * static_cast<size_t>(side) * 4)};
  const double stepX = static_cast<double>(picture.width()) / side;
  const double stepY = static_cast<double>(picture.height()) / side;
  size_t at = 0;
  for (int32_t y = 0; y < side; ++y) {
    const double top = y * stepY;
    const double bottom = top + stepY;
    for (int32_t x = 0; x < side; ++x) {
      const double left = x * stepX;
      const double right = left + stepX;
      // Colours are summed premultiplied, so a transparent pixel's colour
      // weighs nothing.
      double sum[4] = {0.0, 0.0, 0.0, 0.0};  // alpha, red, green, blue
      double area = 0.0;
      // The small step back keeps a span that ends on a pixel border out of the next pixel: from 4
      // rows to 2, the first span is [0, 2) and lastY is 1, not 2. The minimum catches rounding
      // past the last row.
      const int32_t lastY = std::min(picture.height() - 1, static_cast<int32_t>(bottom - 1e-9));
      const int32_t lastX = std::min(picture.width() - 1, static_cast<int32_t>(right - 1e-9));
      for (int32_t sy = static_cast<int32_t>(top); sy <= lastY; ++sy) {
        const double wy = overlap(sy, top, bottom);
        for (int32_t sx = static_cast<int32_t>(left); sx <= lastX; ++sx) {
          const double w = wy * overlap(sx, left, right);
          const uint32_t pixel = picture.at(sx, sy);
          const double a = (pixel >> 24) / 255.0;
          sum[0] += w * a;
          sum[1] += w * a * ((pixel >> 16) & 0xFFu);
          sum[2] += w * a * ((pixel >> 8) & 0xFFu);
          sum[3] += w * a * (pixel & 0xFFu);
          area += w;
        }
      }
      const double alpha = area > 0.0 ? sum[0] / area : 0.0;
      out.argb[at++] = static_cast<uint8_t>(std::clamp(alpha * 255.0 + 0.5, 0.0, 255.0));
      for (int c = 1; c < 4; ++c) {
        // Dividing by the summed alpha undoes the weighting. An opaque pixel of red 200 and a
        // transparent one of equal area give alpha 128 and red 200, not 100; with no alpha at all
        // the colour is 0.
        const double straight = sum[0] > 0.0 ? sum[c] / sum[0] : 0.0;
        out.argb[at++] = static_cast<uint8_t>(std::clamp(straight + 0.5, 0.0, 255.0));
      }
    }
  }
  return out;
}

}  // namespace

std::vector<IconPixmap> iconPixmaps(std::span<const Surface> pictures, std::span<const int32_t> sides) {
  std::vector<IconPixmap> pixmaps;
  for (const int32_t side : sides) {
    const Surface* source = side > 0 ? sourceFor(pictures, side) : nullptr;
    if (source != nullptr) pixmaps.push_back(resampled(*source, side));
  }
  return pixmaps;
}

}  // namespace larkspin::mpris
