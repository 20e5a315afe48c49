/*
 * Picks a whole-number scale and converts between skin pixels and the enlarged window. Rectangles,
 * shape runs and pixels are multiplied by the scale on the way out, and pointer positions are
 * divided by it on the way back, so all of them must be given the same scale.
 */
#include "platform/DisplayScale.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace larkspin {

int scaleForDpi(double dpi) {
  if (!std::isfinite(dpi) || dpi <= 0.0) return 1;
  // A quarter of a step below each whole scale still takes it: at 175 % a
  // doubled window is a little large, a plain one far too small.
  const double scale = std::floor(dpi / kBaseDpi + 0.25);
  // Clamped while still a double, since converting a value too large for int would be undefined.
  return static_cast<int>(std::clamp(scale, 1.0, static_cast<double>(kMaxDisplayScale)));
}

std::optional<int> parseScale(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so the end is checked too: "2x" and
  // "1.5" are refused. Text that was all blanks fails with an error.
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > kMaxDisplayScale)
    return std::nullopt;
  return value;
}

PixelRect scaledRect(const PixelRect& rect, int scale) {
  return {rect.left * scale, rect.top * scale, rect.right * scale, rect.bottom * scale};
}

std::vector<RowRun> scaledRuns(std::span<const RowRun> runs, int scale) {
  std::vector<RowRun> scaled;
  scaled.reserve(runs.size() * static_cast<size_t>(scale));
  for (const RowRun& run : runs) {
    // At scale 2 a run on row 5 becomes runs on rows 10 and 11.
    for (int row = 0; row < scale; ++row) scaled.push_back({run.x0 * scale, run.x1 * scale, run.y * scale + row});
  }
  return scaled;
}

void enlargePixels(PixelView source, const PixelRect& rect, int scale, std::span<uint32_t> target,
                   int32_t targetStride) {
  if (!source.valid() || scale < 1) return;
  const PixelRect clipped = intersection(rect, {0, 0, source.width, source.height});
  if (clipped.empty() || targetStride < source.width * scale) return;
  // The last row needs only its pixels, not a full stride: a 10 × 4 source at scale 2 with stride
  // 32 needs 7 * 32 + 20 = 244 pixels. A smaller target is left untouched.
  const auto needed = static_cast<size_t>(source.height * scale - 1) * static_cast<size_t>(targetStride) +
                      static_cast<size_t>(source.width * scale);
  if (target.size() < needed) return;
  for (int32_t y = clipped.top; y < clipped.bottom; ++y) {
    const uint32_t* from = source.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(source.width);
    uint32_t* first = target.data() + static_cast<size_t>(y * scale) * static_cast<size_t>(targetStride);
    uint32_t* to = first + clipped.left * scale;
    // fill_n returns the position after the block, where the next source pixel's block starts.
    for (int32_t x = clipped.left; x < clipped.right; ++x) to = std::fill_n(to, scale, from[x]);
    // The other rows of the block repeat the first.
    const uint32_t* block = first + clipped.left * scale;
    const auto rowLength = static_cast<size_t>(clipped.width() * scale);
    for (int row = 1; row < scale; ++row) {
      std::copy_n(block, rowLength, first + static_cast<size_t>(row) * static_cast<size_t>(targetStride) +
                                        clipped.left * scale);
    }
  }
}

int32_t unscaledCoordinate(int32_t value, int scale) {
  if (scale <= 1) return value;
  // Plain division rounds toward zero and would bring -1 to 0, inside the window. At scale 2, -1
  // gives -((1 + 1) / 2) = -1 and -3 gives -2.
  return value >= 0 ? value / scale : -((-value + scale - 1) / scale);
}

}  // namespace larkspin
