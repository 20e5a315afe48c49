// The full-window pictures: the cover and the closing scene, each at rest
// (the base picture) and lit (the over picture), sharing one silhouette.
#pragma once

#include "CairoHandles.h"
#include "Layout.h"
#include "Sleeve.h"
#include "Typeface.h"

#include <array>

namespace larkspin::skin {

// The window's shape: record, sleeve, deck, window-button plate and badge.
void silhouettePath(cairo_t* context);
// A soft shadow just outside the silhouette, so its edge is never hard.
void drawSilhouetteShadow(cairo_t* context);

// Beat lamps of the closing scene (the credits panel covers the cover's).
inline constexpr std::array<Point, 4> kClosingLamps{{{41, 228}, {50, 228}, {59, 228}, {68, 228}}};

SurfacePtr paintCover(const Fonts& fonts, const Night& night, Look look);
SurfacePtr paintPostcover(const Fonts& fonts, const Night& night, Look look);

}  // namespace larkspin::skin
