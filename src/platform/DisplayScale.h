// The window's integer scale on high-DPI screens. The core keeps drawing in
// skin pixels; a backend that shows the window at scale N enlarges each skin
// pixel to an N × N block when presenting (nearest, so the picture stays as
// sharp as it was drawn), cuts its shape from the enlarged runs and divides
// pointer positions by N before the core sees them. One rule for every
// backend: the desktop says how large it draws (its DPI, or an explicit
// scale), and the window takes the nearest whole scale that is not much too
// large for it.
#pragma once

#include "gfx/PixelRect.h"
#include "platform/PixelTypes.h"
#include "platform/RowRuns.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace larkspin {

inline constexpr int kMaxDisplayScale = 3;
// The DPI at which desktops draw at 100 %.
inline constexpr int kBaseDpi = 96;

// The scale for a desktop that draws at `dpi`: 2 from 168 (175 %), 3 from
// 264 (275 %), 1 below 168 and for nonsense.
[[nodiscard]] int scaleForDpi(double dpi);

// An explicit scale given as text (LARKSPIN_SCALE, GDK_SCALE): a whole
// number 1..3, surrounding blanks allowed. Nothing for anything else, so the
// next source is asked.
[[nodiscard]] std::optional<int> parseScale(std::string_view text);

// `rect` of a picture, in the pixels of the same picture enlarged `scale`
// times.
[[nodiscard]] PixelRect scaledRect(const PixelRect& rect, int scale);

// The shape's runs for the enlarged picture: each run covers `scale` rows.
[[nodiscard]] std::vector<RowRun> scaledRuns(std::span<const RowRun> runs, int scale);

// Writes the pixels of `rect` (clipped to the source) into `target`, a
// picture `scale` times the source's width and height with rows of
// `targetStride` pixels, each source pixel as a scale × scale block.
void enlargePixels(PixelView source, const PixelRect& rect, int scale, std::span<uint32_t> target,
                   int32_t targetStride);

// A pointer position in the enlarged window, in the core's skin pixels:
// rounded toward negative infinity, so -1 (just left of the window) stays
// outside it.
[[nodiscard]] int32_t unscaledCoordinate(int32_t value, int scale);

}  // namespace larkspin
