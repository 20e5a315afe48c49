/*
 * Paints the cover and the closing scene on full-size surfaces, stacking shadow, record, sleeve,
 * deck and controls from back to front. Both scenes follow the same sequence and pass the look to
 * the record and sleeve, while controls are drawn at rest. One silhouette path serves the outer
 * shadow and the clip around the credits panel. Soft shadows are built on separate surfaces,
 * blurred there and then painted into the scene.
 */
#include "Scenes.h"

#include "Controls.h"
#include "Deck.h"
#include "Palette.h"
#include "Record.h"
#include "Shapes.h"

namespace larkspin::skin {

namespace {

// The sleeve's edge throws a shadow onto the record it half hides.
void sleeveShadow(cairo_t* context) {
  SavedState state(context);
  circlePath(context, kRecord);
  // Without this clip the strip would also darken the transparent area above and below the record.
  cairo_clip(context);
  // Darkens over the 9 units left of the sleeve, from 0 to 0.75, so it is about 0.375 halfway. The
  // sleeve is painted afterwards, right up to this edge.
  PatternPtr shade(cairo_pattern_create_linear(kSleeve.x - 9, 0, kSleeve.x, 0));
  addStop(shade.get(), 0, palette::kInk, 0);
  addStop(shade.get(), 1, palette::kInk, 0.75);
  cairo_set_source(context, shade.get());
  cairo_rectangle(context, kSleeve.x - 9, 0, 9, kSceneHeight);
  cairo_fill(context);
}

// The deck stands in front: a soft shadow above its top edge.
void deckShadow(cairo_t* context) {
  // A surface of its own lets the blur soften the shadow without touching the record and sleeve
  // already painted.
  SurfacePtr shadow = makeSurface(kSceneWidth, kSceneHeight);
  {
    ContextPtr shadowContext = makeContext(shadow.get());
    // Raised by 2 and blurred by up to 4 more, the shadow can reach 6 above the deck. The deck,
    // drawn next, hides the rest of its body.
    roundedBox(shadowContext.get(), {kDeck.x + 1, kDeck.y - 2, kDeck.w - 2, kDeck.h}, kDeckCorner);
    cairo_set_source_rgba(shadowContext.get(), 0, 0, 0, 0.7);
    cairo_fill(shadowContext.get());
  }
  blur(shadow.get(), 2, 2);
  cairo_set_source_surface(context, shadow.get(), 0, 0);
  cairo_paint(context);
}

void coverControls(cairo_t* context, const Fonts& fonts) {
  for (const ButtonPlace& place : kButtons) drawControl(context, fonts, place.control, Look::Rest);
}

void creditsPanel(cairo_t* context) {
  // Leaves a border of 3 at the left, top and right of the panel and 4 at the bottom.
  const Box frame{kCreditsPanel.x - 3, kCreditsPanel.y - 3, kCreditsPanel.w + 6, kCreditsPanel.h + 7};
  SurfacePtr shadow = makeSurface(kSceneWidth, kSceneHeight);
  {
    ContextPtr shadowContext = makeContext(shadow.get());
    roundedBox(shadowContext.get(), {frame.x - 1, frame.y, frame.w + 2, frame.h + 2}, 9);
    cairo_set_source_rgba(shadowContext.get(), 0, 0, 0, 0.8);
    cairo_fill(shadowContext.get());
  }
  blur(shadow.get(), 2, 2);
  cairo_set_source_surface(context, shadow.get(), 0, 0);
  cairo_paint(context);

  roundedBox(context, frame, 8);
  fillVertical(context, frame.y, frame.y + frame.h, palette::kPlateTop, palette::kPlateBottom);
  roundedBox(context, kCreditsPanel, 6);
  PatternPtr glass(cairo_pattern_create_linear(0, kCreditsPanel.y, 0, kCreditsPanel.y + kCreditsPanel.h));
  addStop(glass.get(), 0, rgb(0x1a1534));
  addStop(glass.get(), 0.5, rgb(0x0c0a1a));
  addStop(glass.get(), 1, rgb(0x150f26));
  cairo_set_source(context, glass.get());
  cairo_fill(context);
  // Insetting by half the line width keeps the 1-unit outline wholly inside the frame; the radius
  // shrinks by the same half.
  roundedBox(context, {frame.x + 0.5, frame.y + 0.5, frame.w - 1, frame.h - 1}, 7.5);
  cairo_set_line_width(context, 1.0);
  setColour(context, palette::kBrass, 0.55);
  cairo_stroke(context);
}

void farewell(cairo_t* context, const Fonts& fonts) {
  fonts.bold.use(context, 13);
  setColour(context, palette::kCream, 0.95);
  showText(context, 38, 150, "thank you");
  showText(context, 38, 166, "for listening");
  fonts.sans.use(context, 8);
  setColour(context, palette::kMuted);
  showText(context, 38, 186, "drag the notes with");
  showText(context, 38, 197, "the mouse to scroll");
  // How to leave: a click anywhere beside the credits.
  setColour(context, palette::kCream, 0.85);
  showText(context, 38, 213, "click here to close");
  fonts.bold.use(context, 10);
  setColour(context, palette::kLavender, 0.8);
  // Starts at x = 80 to clear the closing lamps, the last of which is centred at x = 68.
  showSpaced(context, 80, 232, "LARKSPIN", 2.0);
}

}  // namespace

void silhouettePath(cairo_t* context) {
  // Appends to the current path, so callers should begin with an empty one, and then fill or clip
  // it themselves.
  circlePath(context, kRecord);
  roundedBox(context, kSleeve, kSleeveCorner);
  roundedBox(context, kDeck, kDeckCorner);
  roundedBox(context, kWindowPlate, 9);
  circlePath(context, kLinkBadge);
  // The shapes overlap and run in the same direction, so winding merges them into one area, where
  // even-odd would punch holes into overlaps. The rule stays set on the context afterwards.
  cairo_set_fill_rule(context, CAIRO_FILL_RULE_WINDING);
}

void drawSilhouetteShadow(cairo_t* context) {
  SurfacePtr shadow = makeSurface(kSceneWidth, kSceneHeight);
  {
    ContextPtr shadowContext = makeContext(shadow.get());
    // Moves the shadow down by 1. Three blur passes of radius 1 spread it by up to 3, so it can
    // show 4 below the shape but just 2 above.
    cairo_translate(shadowContext.get(), 0, 1);
    silhouettePath(shadowContext.get());
    cairo_set_source_rgba(shadowContext.get(), 0.02, 0.01, 0.05, 0.55);
    cairo_fill(shadowContext.get());
  }
  blur(shadow.get(), 1, 3);
  cairo_set_source_surface(context, shadow.get(), 0, 0);
  cairo_paint(context);
}

SurfacePtr paintCover(const Fonts& fonts, const Night& night, Look look) {
  SurfacePtr surface = makeSurface(kSceneWidth, kSceneHeight);
  ContextPtr context = makeContext(surface.get());
  cairo_t* cr = context.get();
  drawSilhouetteShadow(cr);
  // Must follow the shadow and precede the sleeve: the record's spindle hole erases what lies
  // under it, and the sleeve then covers part of the disc.
  drawRecord(cr, look);
  sleeveShadow(cr);
  drawSleeveFront(cr, fonts, night, look);
  deckShadow(cr);
  drawDeck(cr, fonts);
  drawWindowPlate(cr);
  coverControls(cr, fonts);
  return surface;
}

SurfacePtr paintPostcover(const Fonts& fonts, const Night& night, Look look) {
  SurfacePtr surface = makeSurface(kSceneWidth, kSceneHeight);
  ContextPtr context = makeContext(surface.get());
  cairo_t* cr = context.get();
  drawSilhouetteShadow(cr);
  drawRecord(cr, look);
  sleeveShadow(cr);
  drawSleeveBack(cr, night, look);
  deckShadow(cr);
  drawDeckPlate(cr);
  drawBeatLamps(cr, kClosingLamps);
  farewell(cr, fonts);
  drawWindowPlate(cr);
  for (const ButtonPlace& place : kButtons) {
    // Only these three window buttons get a dot, at the centre of their place. Dividing by 2.0
    // keeps the half: a width of 17 puts the centre 8.5 in.
    if (place.control != Control::Minimise && place.control != Control::Credits && place.control != Control::Close) continue;
    circlePath(cr, {place.x + place.width / 2.0, place.y + place.height / 2.0, 1.6});
    setColour(cr, palette::kMuted, 0.6);
    cairo_fill(cr);
  }
  drawControl(cr, fonts, Control::Link, Look::Rest);
  // The panel and its shadow stay inside the window's shape.
  silhouettePath(cr);
  // The clip is not undone, so it also limits anything drawn later on this context. The panel
  // therefore comes last.
  cairo_clip(cr);
  creditsPanel(cr);
  return surface;
}

}  // namespace larkspin::skin
