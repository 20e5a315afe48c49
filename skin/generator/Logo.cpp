/*
 * Paints the intro logo as one full-scene image, working from back to front. A shadow and a night
 * gradient fill the window's silhouette, then the lit record, the stars and the lark go in under a
 * clip to that same silhouette. The lettering follows outside the clip's scope. All steps share
 * one cairo context, so their order decides what covers what.
 */
#include "Logo.h"

#include "Layout.h"
#include "Lark.h"
#include "Palette.h"
#include "Record.h"
#include "Scenes.h"
#include "Shapes.h"

#include <cmath>

namespace larkspin::skin {

namespace {

void backdrop(cairo_t* context) {
  silhouettePath(context);
  PatternPtr night(cairo_pattern_create_radial(250, 150, 10, 230, 124, 260));
  addStop(night.get(), 0, rgb(0x3a2468));
  addStop(night.get(), 0.45, rgb(0x1a1238));
  addStop(night.get(), 1, rgb(0x07060f));
  cairo_set_source(context, night.get());
  cairo_fill(context);
}

// A few stars in the logo's sky, fixed by the seed.
void glints(cairo_t* context) {
  // The constant seed restarts the same sequence on each call. Each star takes x, y and radius
  // from it in turn, so reordering these draws would move the stars.
  Scatter scatter(0x10605EEDu);
  for (int i = 0; i < 26; ++i) {
    const double x = kSleeve.x + 12 + scatter.next() * (kSleeve.w - 24);
    const double y = kSleeve.y + 8 + scatter.next() * 112;
    const double r = 0.5 + scatter.next() * 0.9;
    setColour(context, palette::kCream, 0.5 + r * 0.3);
    circlePath(context, {std::round(x) + 0.5, std::round(y) + 0.5, r});
    cairo_fill(context);
  }
}

void wordmark(cairo_t* context, const Fonts& fonts) {
  fonts.bold.use(context, 34);
  const char* name = "LARKSPIN";
  const double spacing = 5;
  const double width = spacedWidth(context, name, spacing);
  // Centres the name on x = 256: a width of 200 would start it at 156. The two smaller texts are
  // placed from the same x and width, so they follow it.
  const double x = 236 - width / 2 + 20;
  pathSpaced(context, x, 176, name, spacing);
  cairo_set_line_join(context, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(context, 5);
  setColour(context, rgb(0x06040c), 0.7);
  // Keeps the glyph path for the gold fill, which then covers the inner half of the outline.
  cairo_stroke_preserve(context);
  PatternPtr gold(cairo_pattern_create_linear(0, 150, 0, 178));
  addStop(gold.get(), 0, palette::kCream);
  addStop(gold.get(), 0.6, palette::kBrassLight);
  addStop(gold.get(), 1, palette::kBrass);
  cairo_set_source(context, gold.get());
  cairo_fill(context);

  fonts.sans.use(context, 11);
  setColour(context, palette::kLavender, 0.9);
  const char* tagline = "a music disk";
  showSpaced(context, x + width - spacedWidth(context, tagline, 2.5), 198, tagline, 2.5);
  fonts.bold.use(context, 12);
  setColour(context, palette::kBands[1]);
  showSpaced(context, x + 2, 198, "one", 2.5);
}

}  // namespace

Image makeLogo(const Fonts& fonts) {
  SurfacePtr surface = makeSurface(kSceneWidth, kSceneHeight);
  ContextPtr context = makeContext(surface.get());
  cairo_t* cr = context.get();
  drawSilhouetteShadow(cr);
  backdrop(cr);
  {
    SavedState state(cr);
    silhouettePath(cr);
    cairo_clip(cr);
    // Reaches 30 beyond the record, which is drawn next and covers the middle, leaving a halo.
    glow(cr, kRecord.cx, kRecord.cy, kRecord.r + 30, palette::kBands[3], 0.35);
    drawRecord(cr, Look::Lit);
    glints(cr);
    glow(cr, 326, 90, 80, palette::kBands[6], 0.25);
    larkPath(cr, 326, 94, 1.7, -0.12);
    PatternPtr wing(cairo_pattern_create_linear(260, 30, 360, 130));
    addStop(wing.get(), 0, palette::kCream);
    addStop(wing.get(), 1, palette::kBands[6]);
    cairo_set_source(cr, wing.get());
    cairo_fill(cr);
  }
  wordmark(cr, fonts);
  return imageFromSurface(surface.get());
}

}  // namespace larkspin::skin
