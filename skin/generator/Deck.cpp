/*
 * Paints the control deck onto a cairo context from the boxes in Layout.h. drawDeck puts the
 * opaque-looking plate down first and lays glass, signs, vents, wordmark and lamps over it; the
 * closing scene gets the same plate alone through drawDeckPlate. A path lasts until the next fill,
 * stroke or clip uses it up, so a shape needed twice is laid twice. Clips are set under a
 * SavedState, which confines them to one function.
 */
#include "Deck.h"

#include "Palette.h"
#include "Shapes.h"

namespace larkspin::skin {

namespace {

void plate(cairo_t* context) {
  deckPath(context);
  fillVertical(context, kDeck.y, kDeck.y + kDeck.h, palette::kPlateTop, palette::kPlateBottom);
  // Fine horizontal brushing.
  SavedState state(context);
  // The fill above has used up the path, so the outline is laid again, now as the clip that keeps
  // the brushing out of the rounded corners.
  deckPath(context);
  cairo_clip(context);
  Scatter scatter(0xB5A5E5u);
  cairo_set_line_width(context, 1.0);
  // Starting at 124.5 puts each one-wide stroke on the middle of a pixel row, so it fills that row
  // instead of half-covering two. The deck's 120 rows get one stroke each.
  for (double y = kDeck.y + 0.5; y < kDeck.y + kDeck.h; y += 1.0) {
    const double shade = scatter.next();
    cairo_set_source_rgba(context, 1, 1, 1, 0.012 + shade * 0.025);
    cairo_move_to(context, kDeck.x, y);
    cairo_line_to(context, kDeck.x + kDeck.w, y);
    cairo_stroke(context);
  }
  // The bevel is stroked without the clip: its outer edge coincides with the deck's, and the
  // clip's soft corners would thin it there.
  cairo_reset_clip(context);
  // Bevel: light along the top, dark along the bottom.
  roundedBox(context, {kDeck.x + 0.5, kDeck.y + 0.5, kDeck.w - 1, kDeck.h - 1}, kDeckCorner - 0.5);
  PatternPtr bevel(cairo_pattern_create_linear(0, kDeck.y, 0, kDeck.y + kDeck.h));
  addStop(bevel.get(), 0, palette::kBevel, 0.9);
  addStop(bevel.get(), 0.3, palette::kBevel, 0.25);
  addStop(bevel.get(), 1, rgb(0x000000), 0.6);
  cairo_set_source(context, bevel.get());
  cairo_set_line_width(context, 1.0);
  cairo_stroke(context);
}

void display(cairo_t* context) {
  // A recess around the glass, then the glass.
  roundedBox(context, {kDisplay.x - 1.5, kDisplay.y - 1.5, kDisplay.w + 3, kDisplay.h + 3}, 8);
  fillVertical(context, kDisplay.y - 2, kDisplay.y + kDisplay.h + 2, rgb(0x050409), palette::kBevel, 0.9);
  roundedBox(context, kDisplay, 7);
  PatternPtr glass(cairo_pattern_create_linear(0, kDisplay.y, 0, kDisplay.y + kDisplay.h));
  addStop(glass.get(), 0, rgb(0x14122a));
  addStop(glass.get(), 0.5, palette::kGlass);
  addStop(glass.get(), 1, rgb(0x100c1e));
  cairo_set_source(context, glass.get());
  cairo_fill(context);
  SavedState state(context);
  roundedBox(context, kDisplay, 7);
  cairo_clip(context);
  // Faint scan lines and a violet haze, as behind a real glass.
  cairo_set_line_width(context, 1.0);
  for (double y = kDisplay.y + 1.5; y < kDisplay.y + kDisplay.h; y += 2.0) {
    cairo_set_source_rgba(context, 0.55, 0.5, 1.0, 0.035);
    cairo_move_to(context, kDisplay.x, y);
    cairo_line_to(context, kDisplay.x + kDisplay.w, y);
    cairo_stroke(context);
  }
  // The haze is centred at (112, 176), 6 below the glass, so just its upper part shows. The paint
  // fills the whole clip, and towards radius 90 the violet fades to nothing.
  PatternPtr haze(cairo_pattern_create_radial(kDisplay.x + kDisplay.w / 2, kDisplay.y + kDisplay.h + 6, 4,
                                              kDisplay.x + kDisplay.w / 2, kDisplay.y + kDisplay.h + 6, 90));
  addStop(haze.get(), 0, palette::kViolet, 0.35);
  addStop(haze.get(), 1, palette::kViolet, 0.0);
  cairo_set_source(context, haze.get());
  cairo_paint(context);
  // Reflection across the top third.
  roundedBox(context, {kDisplay.x + 3, kDisplay.y + 1.5, kDisplay.w - 6, 6}, 3);
  cairo_set_source_rgba(context, 1, 1, 1, 0.045);
  cairo_fill(context);
}

void speaker(cairo_t* context) {
  const double x = 116;
  const double y = 134.5;
  setColour(context, palette::kBrass, 0.75);
  cairo_move_to(context, x, y - 1.5);
  cairo_line_to(context, x + 2.5, y - 1.5);
  cairo_line_to(context, x + 5.5, y - 4.2);
  cairo_line_to(context, x + 5.5, y + 4.2);
  cairo_line_to(context, x + 2.5, y + 1.5);
  cairo_line_to(context, x, y + 1.5);
  cairo_close_path(context);
  cairo_fill(context);
  cairo_set_line_width(context, 1.0);
  // Each stroke empties the path, so the second arc starts without a line from the first. The
  // outer wave ends near x = 127.5, short of the volume strip at 129.
  for (double r : {3.0, 5.5}) {
    cairo_arc(context, x + 5.5, y, r, -0.8, 0.8);
    cairo_stroke(context);
  }
}

// Tick marks under the position groove: quarters of the track.
void ticks(cairo_t* context) {
  cairo_set_line_width(context, 1.0);
  for (int i = 0; i <= 8; ++i) {
    // The 8 is half the knob's width, so a tick marks where the knob's centre stands: for i = 4,
    // 73 + 75 * 4 / 8 = 110.5. The long ticks, i = 0, 4 and 8, mark both ends and the middle.
    const double x = kPositionKnobMinX + 8 + (kPositionKnobMaxX - kPositionKnobMinX) * i / 8.0;
    const double length = (i % 4 == 0) ? 3.0 : 1.5;
    setColour(context, palette::kMuted, 0.6);
    cairo_move_to(context, static_cast<int>(x) + 0.5, 178.5);
    cairo_line_to(context, static_cast<int>(x) + 0.5, 178.5 + length);
    cairo_stroke(context);
  }
}

void vents(cairo_t* context) {
  for (int i = 0; i < 5; ++i) {
    const Box slot{38.0 + i * 9.0, 130, 6, 3};
    roundedBox(context, slot, 1.5);
    setColour(context, rgb(0x07060b), 0.9);
    cairo_fill(context);
  }
}

void wordmark(cairo_t* context, const Fonts& fonts) {
  fonts.bold.use(context, 10);
  setColour(context, palette::kLavender, 0.8);
  showSpaced(context, 38, 232, "LARKSPIN", 2.0);
  // Measured while the bold face is still selected; after the switch to the sans face the width
  // would no longer fit the word just drawn.
  const double width = spacedWidth(context, "LARKSPIN", 2.0);
  fonts.sans.use(context, 9);
  setColour(context, palette::kBrass, 0.9);
  showText(context, 38 + width + 4, 232, "one");
}

}  // namespace

void deckPath(cairo_t* context) { roundedBox(context, kDeck, kDeckCorner); }

void drawDeck(cairo_t* context, const Fonts& fonts) {
  plate(context);
  display(context);
  speaker(context);
  ticks(context);
  vents(context);
  wordmark(context, fonts);
  drawBeatLamps(context, kBeatLamps);
}

void drawDeckPlate(cairo_t* context) { plate(context); }

void drawBeatLamps(cairo_t* context, const std::array<Point, 4>& lamps) {
  for (const Point& lamp : lamps) {
    circlePath(context, {lamp.x, lamp.y, 3.0});
    setColour(context, rgb(0x05040a));
    cairo_fill(context);
    circlePath(context, {lamp.x, lamp.y, 2.2});
    PatternPtr lens(cairo_pattern_create_radial(lamp.x - 0.7, lamp.y - 0.7, 0, lamp.x, lamp.y, 2.2));
    addStop(lens.get(), 0, rgb(0x3a4a8a));
    addStop(lens.get(), 1, rgb(0x10142e));
    cairo_set_source(context, lens.get());
    cairo_fill(context);
  }
}

void drawWindowPlate(cairo_t* context) {
  roundedBox(context, kWindowPlate, 9);
  fillVertical(context, kWindowPlate.y, kWindowPlate.y + kWindowPlate.h, palette::kPlateTop, palette::kPlateBottom);
  // Inset by half the line width, with the corner radius cut from 9 to 8.5 to match, so the line
  // falls wholly inside the plate.
  roundedBox(context, {kWindowPlate.x + 0.5, kWindowPlate.y + 0.5, kWindowPlate.w - 1, kWindowPlate.h - 1}, 8.5);
  cairo_set_line_width(context, 1.0);
  setColour(context, palette::kBevel, 0.8);
  cairo_stroke(context);
}

}  // namespace larkspin::skin
