// The program icon as a StatusNotifierItem carries it (IconPixmap): one
// picture for each size a tray may draw it at, so that the host scales as
// little as possible on a screen of any density.
#pragma once

#include "gfx/Surface.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace larkspin::mpris {

// One picture: its pixels as ARGB32 in network byte order (the bytes A, R,
// G, B for each pixel, rows top-down), with straight alpha, as the bus's
// type a(iiay) wants them.
struct IconPixmap {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> argb;
};

// The sides trays draw icons at, on ordinary and doubled screens.
inline constexpr std::array<int32_t, 6> kTrayIconSides{16, 22, 24, 32, 48, 64};

// The icon at each side from the program's pictures (straight 0xAARRGGBB,
// square): the picture of that side where there is one, else the smallest
// larger one reduced, else the largest enlarged. Each pixel is the mean of
// the source's area under it, weighted by how much of each source pixel it
// covers, so a reduced picture keeps its soft edges and an enlarged one its
// sharp ones. Nothing without pictures.
[[nodiscard]] std::vector<IconPixmap> iconPixmaps(std::span<const Surface> pictures,
                                                  std::span<const int32_t> sides = kTrayIconSides);

}  // namespace larkspin::mpris
