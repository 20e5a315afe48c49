/*
 * Builds the spikes as plain geometry, then paints them. makeSpikes fixes foot, tip and florets
 * once, and drawSpike can draw the same spike at rest or lit without moving anything. Florets are
 * placed by stemPoint on the curve that stem strokes, so both must use the same control point.
 */
#include "Larkspur.h"

#include "Palette.h"
#include "Shapes.h"

#include <cmath>

namespace larkspin::skin {

namespace {

Point stemPoint(const Spike& spike, double s) {
  // A quadratic curve that leans a little and straightens towards the tip.
  const Point control{spike.foot.x - spike.sway * 0.4, (spike.foot.y + spike.tip.y) / 2};
  const double u = 1 - s;
  return {u * u * spike.foot.x + 2 * u * s * control.x + s * s * spike.tip.x,
          u * u * spike.foot.y + 2 * u * s * control.y + s * s * spike.tip.y};
}

void stem(cairo_t* context, const Spike& spike) {
  const Point control{spike.foot.x - spike.sway * 0.4, (spike.foot.y + spike.tip.y) / 2};
  cairo_set_line_cap(context, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(context, 1.6);
  setColour(context, palette::kStem);
  cairo_move_to(context, spike.foot.x, spike.foot.y);
  // Cairo has just cubic curves: each inner point lies two thirds of the way from an end to the
  // quadratic's control point, which gives exactly the same curve.
  cairo_curve_to(context, (spike.foot.x + 2 * control.x) / 3, (spike.foot.y + 2 * control.y) / 3,
                 (spike.tip.x + 2 * control.x) / 3, (spike.tip.y + 2 * control.y) / 3, spike.tip.x, spike.tip.y);
  cairo_stroke(context);
  // Two narrow leaves at the foot.
  for (double side : {-1.0, 1.0}) {
    const double h = (spike.foot.y - spike.tip.y) * 0.22;
    cairo_move_to(context, spike.foot.x, spike.foot.y);
    cairo_curve_to(context, spike.foot.x + side * 9, spike.foot.y - h * 0.4, spike.foot.x + side * 8,
                   spike.foot.y - h * 0.8, spike.foot.x + side * 12, spike.foot.y - h);
    cairo_curve_to(context, spike.foot.x + side * 4, spike.foot.y - h * 0.7, spike.foot.x + side * 2,
                   spike.foot.y - h * 0.3, spike.foot.x, spike.foot.y);
    setColour(context, mix(palette::kStem, palette::kHill, 0.3));
    cairo_fill(context);
  }
}

void floret(cairo_t* context, const Floret& f, Colour band, Look look) {
  const bool lit = look == Look::Lit;
  // Any look but Lit takes the dimmed colours, so Pressed looks like Rest.
  const Colour petal = lit ? band : mix(band, rgb(0x1c1a44), 0.72);
  const Colour edge = lit ? mix(band, palette::kCream, 0.55) : mix(band, rgb(0x2c2a5c), 0.6);
  for (int i = 0; i < 5; ++i) {
    const double angle = f.turn + 2 * kPi * i / 5;
    const double px = f.x + std::cos(angle) * f.r * 0.52;
    const double py = f.y + std::sin(angle) * f.r * 0.52;
    PatternPtr shade(cairo_pattern_create_radial(px, py - f.r * 0.2, 0, px, py, f.r * 0.6));
    addStop(shade.get(), 0, edge);
    addStop(shade.get(), 1, petal);
    cairo_set_source(context, shade.get());
    cairo_arc(context, px, py, f.r * 0.55, 0, 2 * kPi);
    cairo_fill(context);
  }
  setColour(context, lit ? palette::kCream : mix(palette::kCream, rgb(0x1c1a44), 0.7));
  cairo_arc(context, f.x, f.y, std::max(0.8, f.r * 0.22), 0, 2 * kPi);
  cairo_fill(context);
}

}  // namespace

std::vector<Spike> makeSpikes(double left, double spacing, double ground, const std::vector<double>& heights) {
  std::vector<Spike> spikes;
  for (size_t i = 0; i < heights.size(); ++i) {
    Spike spike;
    spike.band = static_cast<int>(i) + 1;
    // Varies the lean by index, with no random source: -3.2, 0, 3.2, -1.6, 1.6, then the same
    // again. The 2.0 makes the subtraction floating-point; with a whole 2 the unsigned result
    // would wrap at i = 0.
    const double sway = ((i * 7) % 5 - 2.0) * 1.6;
    spike.foot = {left + spacing * static_cast<double>(i), ground + ((i * 5) % 3) * 1.5};
    spike.tip = {spike.foot.x + sway, spike.foot.y - heights[i]};
    spike.sway = sway;
    const int count = static_cast<int>(heights[i] / 8.5);
    // Florets are stored from the lowest, at s = 0.26, up to the tip at s = 1, shrinking from
    // radius 4.7 to 2.2 and alternating sides. A height of 85 gives ten.
    for (int k = 0; k < count; ++k) {
      const double s = 0.26 + 0.74 * k / (count - 1);
      const Point at = stemPoint(spike, s);
      const double r = 5.6 - 3.4 * s;
      const double side = (k % 2 == 0 ? 1.0 : -1.0) * r * 0.45 * (1 - s * 0.6);
      spike.florets.push_back({at.x + side, at.y, r, 0.7 * k + 0.3 * static_cast<double>(i)});
    }
    spikes.push_back(spike);
  }
  return spikes;
}

// Radius 4 gives 8.6, while the petals reach (0.52 + 0.55) * 4 = 4.28; the rest is room for the
// glow.
double bloomRadius(const Floret& floret) { return floret.r * 1.9 + 1.0; }

void drawSpike(cairo_t* context, const Spike& spike, Look look) {
  stem(context, spike);
  const Colour band = palette::kBands[static_cast<size_t>(spike.band - 1)];
  if (look == Look::Lit) {
    // All glows go down before the first floret; drawn floret by floret, a bloom would wash over
    // the petals of the one before.
    for (const Floret& f : spike.florets) glow(context, f.x, f.y, bloomRadius(f), band, 0.5);
  }
  for (const Floret& f : spike.florets) floret(context, f, band, look);
}

}  // namespace larkspin::skin
