// Path and paint helpers shared by every picture of the skin.
#pragma once

#include "CairoHandles.h"
#include "Layout.h"
#include "Palette.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace larkspin::skin {

inline constexpr double kPi = 3.14159265358979323846;

void roundedBox(cairo_t* context, Box box, double radius);
void circlePath(cairo_t* context, Circle circle);
void annulusPath(cairo_t* context, double cx, double cy, double inner, double outer);
// A star with `points` tips between two radii, first tip at `rotation`.
void starPath(cairo_t* context, Circle circle, double innerRadius, int points, double rotation);

// Fills the current path with a vertical gradient.
void fillVertical(cairo_t* context, double top, double bottom, Colour upper, Colour lower, double alpha = 1.0);
// Paints a soft radial glow of a colour, fully transparent at `radius`.
void glow(cairo_t* context, double cx, double cy, double radius, Colour colour, double alpha);

// Box blur of all four channels, a few passes give a near-Gaussian fall-off.
void blur(cairo_surface_t* surface, int radius, int passes);

// Builds a mask by running `draw` on an A8 surface of the scene's size.
SurfacePtr renderMask(int width, int height, const std::function<void(cairo_t*)>& draw);
// The coverage (0..255) of a mask pixel.
uint8_t maskAt(cairo_surface_t* mask, int x, int y);

// A fixed-seed generator for scattered details (stars, brushing), so every
// build draws the same picture.
class Scatter {
 public:
  explicit Scatter(uint32_t seed) : state_(seed) {}
  double next();  // 0 <= value < 1

 private:
  uint32_t state_ = 1;
};

}  // namespace larkspin::skin
