/*
 * Paints the front and back of the sleeve, clipped to its rounded outline and layered from far to
 * near: sky, stars, moon, then the nearer things, and last the outline itself. Positions come from
 * a Night that frontNight or backNight builds beforehand with a fixed seed. Drawing the same Night
 * with another Look therefore keeps the stars and moon in place, and only the spikes are told
 * about the look.
 */
#include "Sleeve.h"

#include "Palette.h"
#include "Shapes.h"

#include <cmath>

namespace larkspin::skin {

namespace {

// The front's ground level in y. The sky gradient ends here, the hills roll around it and the
// spikes are built on it, so these move together.
constexpr double kGround = 206;

// Every star takes three values from the generator, in the order x, y, size. Another draw, or a
// changed order, would move the stars that follow and so change the picture.
std::vector<Circle> scatterStars(Box area, int count, uint32_t seed) {
  Scatter scatter(seed);
  std::vector<Circle> stars;
  for (int i = 0; i < count; ++i) {
    const double x = area.x + scatter.next() * area.w;
    // The power pulls values towards 0, the top of the area: a draw of 0.5 becomes about 0.33.
    const double y = area.y + std::pow(scatter.next(), 1.6) * area.h;  // more stars high up
    const double size = scatter.next();
    // Adding 0.5 puts the centre in the middle of a pixel, so a small star looks even on all
    // sides. About 15 in 100 stars get radius 1.4, 35 get 0.9 and the remaining half 0.6.
    stars.push_back({std::round(x) + 0.5, std::round(y) + 0.5, size > 0.85 ? 1.4 : (size > 0.5 ? 0.9 : 0.6)});
  }
  return stars;
}

// The gradient runs from the sleeve's top to `horizon`. Below that, cairo goes on with the last
// colour, so the fill covers the sleeve down to its bottom edge.
void sky(cairo_t* context, double horizon) {
  sleevePath(context);
  PatternPtr gradient(cairo_pattern_create_linear(0, kSleeve.y, 0, horizon));
  addStop(gradient.get(), 0, palette::kSkyTop);
  addStop(gradient.get(), 0.55, palette::kSkyMid);
  addStop(gradient.get(), 0.85, palette::kSkyLow);
  addStop(gradient.get(), 1, palette::kHorizon);
  cairo_set_source(context, gradient.get());
  cairo_fill(context);
}

void stars(cairo_t* context, const std::vector<Circle>& all) {
  for (const Circle& star : all) {
    // Of the scattered sizes only 1.4 passes this test, with a glow 4.9 wide. The glow goes down
    // first so that the star stays crisp on top of it.
    if (star.r > 1) glow(context, star.cx, star.cy, star.r * 3.5, palette::kLavender, 0.35);
    setColour(context, palette::kCream, star.r > 1 ? 1.0 : 0.75);
    circlePath(context, star);
    cairo_fill(context);
  }
}

void moon(cairo_t* context, Circle disc) {
  glow(context, disc.cx, disc.cy, disc.r * 3.2, rgb(0xffd9c0), 0.28);
  // The bright centre sits a third of the radius up and left, so the moon looks lit from there.
  // For the front's moon at (392, 82) with radius 15 it is (387, 77), well inside the disc, as the
  // gradient needs to cover the whole face.
  PatternPtr face(cairo_pattern_create_radial(disc.cx - disc.r / 3, disc.cy - disc.r / 3, 1, disc.cx, disc.cy, disc.r));
  addStop(face.get(), 0, rgb(0xffffff));
  addStop(face.get(), 0.7, palette::kMoon);
  addStop(face.get(), 1, rgb(0xf2c9a8));
  circlePath(context, disc);
  cairo_set_source(context, face.get());
  cairo_fill(context);
  // Soft maria, so it reads as a moon and not a lamp.
  for (const Circle& spot : {Circle{disc.cx + 0.27 * disc.r, disc.cy - 0.2 * disc.r, 0.23 * disc.r},
                             Circle{disc.cx - 0.27 * disc.r, disc.cy + 0.33 * disc.r, 0.17 * disc.r},
                             Circle{disc.cx + 0.4 * disc.r, disc.cy + 0.4 * disc.r, 0.12 * disc.r}}) {
    setColour(context, rgb(0xe8b898), 0.45);
    circlePath(context, spot);
    cairo_fill(context);
  }
}

void hills(cairo_t* context, double ground) {
  // The ridge starts 4 above the ground at the left and ends 16 above it at the right. The shape
  // then closes along the sleeve's bottom with square corners, which the caller's clip rounds off.
  cairo_move_to(context, kSleeve.x, ground - 4);
  cairo_curve_to(context, kSleeve.x + 60, ground - 18, kSleeve.x + 110, ground + 6, kSleeve.x + 150, ground - 6);
  cairo_curve_to(context, kSleeve.x + 180, ground - 14, kSleeve.x + 200, ground - 10, kSleeve.x + kSleeve.w,
                 ground - 16);
  cairo_line_to(context, kSleeve.x + kSleeve.w, kSleeve.y + kSleeve.h);
  cairo_line_to(context, kSleeve.x, kSleeve.y + kSleeve.h);
  cairo_close_path(context);
  fillVertical(context, ground - 16, kSleeve.y + kSleeve.h, rgb(0x2a1f46), palette::kHill);
}

void title(cairo_t* context, const Fonts& fonts) {
  fonts.bold.use(context, 15);
  setColour(context, palette::kCream, 0.92);
  // showSpaced fills with the current font and colour, so both are set before each call.
  showSpaced(context, 246, 42, "LARKSPIN", 3.2);
  fonts.sans.use(context, 10);
  setColour(context, palette::kBands[1], 0.95);
  showSpaced(context, 247, 56, "one", 2.0);
}

void edge(cairo_t* context) {
  sleevePath(context);
  cairo_set_line_width(context, 1.0);
  setColour(context, palette::kLavender, 0.22);
  cairo_stroke(context);
}

}  // namespace

Night frontNight() {
  Night night;
  night.moon = {392, 82, 15};
  // The area starts 22 in from the left and is 30 narrower than the sleeve, which keeps star
  // centres about 8 away from the right edge.
  night.stars = scatterStars({kSleeve.x + 22, kSleeve.y + 50, kSleeve.w - 30, 90}, 34, 0x1A2B3C4Du);
  night.spikes = makeSpikes(246, 23.5, kGround, {112, 146, 128, 156, 138, 104, 92, 78});
  return night;
}

Night backNight() {
  Night night;
  night.moon = {398, 44, 11};
  night.stars = scatterStars({kSleeve.x + 40, kSleeve.y + 14, kSleeve.w - 50, 60}, 22, 0x5EED5EEDu);
  // The spikes are placed relative to the credits panel, so they follow it when the layout
  // changes; the moon has fixed coordinates and does not.
  night.spikes = makeSpikes(kCreditsPanel.x + 86, 21, kCreditsPanel.y - 2, {44, 62, 52, 72, 58, 48, 40, 34});
  return night;
}

void sleevePath(cairo_t* context) { roundedBox(context, kSleeve, kSleeveCorner); }

void drawSleeveFront(cairo_t* context, const Fonts& fonts, const Night& night, Look look) {
  SavedState state(context);
  sleevePath(context);
  cairo_clip(context);
  sky(context, kGround);
  stars(context, night.stars);
  moon(context, night.moon);
  title(context, fonts);
  // The hills come after the sky and title but before the spikes, which would otherwise lose their
  // feet behind the ridge.
  hills(context, kGround);
  for (const Spike& spike : night.spikes) drawSpike(context, spike, look);
  // The edge's line is centred on the outline. With the clip still on, its outer half would be cut
  // away.
  cairo_reset_clip(context);
  edge(context);
}

void drawSleeveBack(cairo_t* context, const Night& night, Look look) {
  SavedState state(context);
  sleevePath(context);
  cairo_clip(context);
  // No hills cover the lower part here, so the gradient stretches over the full height and reaches
  // the horizon colour only at the bottom.
  sky(context, kSleeve.y + kSleeve.h);
  stars(context, night.stars);
  moon(context, night.moon);
  for (const Spike& spike : night.spikes) drawSpike(context, spike, look);
  cairo_reset_clip(context);
  edge(context);
}

}  // namespace larkspin::skin
