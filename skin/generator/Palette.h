// The skin's colours: a night sky in indigo and violet, larkspur flowers from
// rose to ice blue for the eight bands, and warm brass for everything the hand
// touches.
#pragma once

#include <cairo.h>

#include <array>

namespace larkspin::skin {

struct Colour {
  double r = 0;
  double g = 0;
  double b = 0;
};

constexpr Colour rgb(unsigned hex) {
  return {((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0};
}

constexpr Colour mix(Colour a, Colour b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

inline void setColour(cairo_t* context, Colour c, double alpha = 1.0) {
  cairo_set_source_rgba(context, c.r, c.g, c.b, alpha);
}
inline void addStop(cairo_pattern_t* pattern, double offset, Colour c, double alpha = 1.0) {
  cairo_pattern_add_color_stop_rgba(pattern, offset, c.r, c.g, c.b, alpha);
}

namespace palette {

inline constexpr Colour kInk = rgb(0x0b0a12);
inline constexpr Colour kVinyl = rgb(0x121019);
inline constexpr Colour kSkyTop = rgb(0x0e0d2a);
inline constexpr Colour kSkyMid = rgb(0x2a1f5c);
inline constexpr Colour kSkyLow = rgb(0x7a3a78);
inline constexpr Colour kHorizon = rgb(0xd96a7c);
inline constexpr Colour kHill = rgb(0x120f24);
inline constexpr Colour kStem = rgb(0x1e3a3a);
inline constexpr Colour kMoon = rgb(0xfff1d6);
inline constexpr Colour kPlateTop = rgb(0x2d2838);
inline constexpr Colour kPlateBottom = rgb(0x17141f);
inline constexpr Colour kBevel = rgb(0x5b5370);
inline constexpr Colour kGlass = rgb(0x06070e);
inline constexpr Colour kBrass = rgb(0xe6aa5e);
inline constexpr Colour kBrassLight = rgb(0xffe0a8);
inline constexpr Colour kBrassDark = rgb(0x9c6128);
inline constexpr Colour kCream = rgb(0xfff4dc);
inline constexpr Colour kLavender = rgb(0xc9bfe8);
inline constexpr Colour kMuted = rgb(0x8a80a8);
inline constexpr Colour kRose = rgb(0xe0507a);
inline constexpr Colour kViolet = rgb(0x5b34a0);

// Band 1 (deepest bass) to band 8 (highest treble).
inline constexpr std::array<Colour, 8> kBands{
    rgb(0xff4f7b), rgb(0xff7aa8), rgb(0xe77cff), rgb(0xb07dff),
    rgb(0x8088ff), rgb(0x5ea6ff), rgb(0x4fd4ff), rgb(0xb4f3ff)};

}  // namespace palette

}  // namespace larkspin::skin
