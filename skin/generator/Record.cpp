/*
 * Paints the record as a stack of concentric layers around kRecord's centre. The vinyl disc comes
 * first, then the coloured tracks when the look is Lit, then grooves, sheen and rim, so that the
 * surface detail also lies over the light. The label covers the middle, and the spindle hole is
 * cut last. Track radii come from trackInner and trackOuter, which other code can call to find the
 * same rings.
 */
#include "Record.h"

#include "Lark.h"
#include "Palette.h"
#include "Shapes.h"

#include <cmath>

namespace larkspin::skin {

// Bands count from 1, so band 1 starts at kFirstTrackRadius. The range is not checked, and grooves
// passes 9 to find the edge beyond the last track.
double trackInner(int band) { return kFirstTrackRadius + kTrackPitch * (band - 1); }
double trackOuter(int band) { return trackInner(band) + kTrackWidth; }

namespace {

constexpr Circle kLabel{kRecord.cx, kRecord.cy, kLabelRadius};

void vinyl(cairo_t* context) {
  PatternPtr body(cairo_pattern_create_radial(kRecord.cx - 20, kRecord.cy - 30, 10, kRecord.cx, kRecord.cy, kRecord.r));
  addStop(body.get(), 0, rgb(0x26222f));
  addStop(body.get(), 0.6, palette::kVinyl);
  addStop(body.get(), 1, rgb(0x09080d));
  circlePath(context, kRecord);
  cairo_set_source(context, body.get());
  cairo_fill(context);
}

// Fine grooves everywhere, and a wider, glossy gap between tracks.
void grooves(cairo_t* context) {
  cairo_set_line_width(context, 0.5);
  for (double r = kLabelRadius + 2; r < kRecord.r - 1.5; r += 1.0) {
    // The whole part of the radius picks the shade, so faint white and stronger black rings
    // alternate at each step of 1.
    const bool light = static_cast<int>(r) % 2 == 0;
    cairo_set_source_rgba(context, light ? 1 : 0, light ? 1 : 0, light ? 1 : 0, light ? 0.045 : 0.25);
    cairo_arc(context, kRecord.cx, kRecord.cy, r, 0, 2 * kPi);
    cairo_stroke(context);
  }
  for (int band = 1; band <= 9; ++band) {
    // Centres the gap in the space just inside a track. With a pitch of 10 and a width of 8 it
    // would lie 1 inside the track's inner edge. Nine gaps enclose eight tracks.
    const double gap = trackInner(band) - (kTrackPitch - kTrackWidth) / 2;
    cairo_set_line_width(context, 1.2);
    cairo_set_source_rgba(context, 0, 0, 0, 0.7);
    cairo_arc(context, kRecord.cx, kRecord.cy, gap, 0, 2 * kPi);
    cairo_stroke(context);
    cairo_set_line_width(context, 0.6);
    cairo_set_source_rgba(context, 0.8, 0.75, 1, 0.12);
    cairo_arc(context, kRecord.cx, kRecord.cy, gap + 0.9, 0, 2 * kPi);
    cairo_stroke(context);
  }
}

void litTracks(cairo_t* context) {
  for (int band = 1; band <= 8; ++band) {
    const Colour colour = palette::kBands[static_cast<size_t>(band - 1)];
    annulusPath(context, kRecord.cx, kRecord.cy, trackInner(band), trackOuter(band));
    // The gradient starts at the track's inner radius instead of the centre, so its stops span the
    // ring itself: creamy inside, pure band colour halfway, violet outside.
    PatternPtr light(cairo_pattern_create_radial(kRecord.cx, kRecord.cy, trackInner(band), kRecord.cx, kRecord.cy,
                                                 trackOuter(band)));
    addStop(light.get(), 0, mix(colour, palette::kCream, 0.35), 0.95);
    addStop(light.get(), 0.5, colour, 0.9);
    addStop(light.get(), 1, mix(colour, palette::kViolet, 0.4), 0.85);
    cairo_set_source(context, light.get());
    cairo_fill(context);
  }
}

// Two wedges of reflected light, as a lamp above the record would give.
void sheen(cairo_t* context) {
  // The two angles lie about half a turn apart, putting the wedges opposite each other, at upper
  // left and lower right. Each spans 0.55 radians, roughly 31 degrees.
  for (double start : {3.55, 0.41}) {
    SavedState state(context);
    cairo_move_to(context, kRecord.cx, kRecord.cy);
    cairo_arc(context, kRecord.cx, kRecord.cy, kRecord.r - 1, start, start + 0.55);
    cairo_close_path(context);
    PatternPtr light(cairo_pattern_create_radial(kRecord.cx, kRecord.cy, kLabelRadius, kRecord.cx, kRecord.cy, kRecord.r));
    // Alpha 0 at the label's radius also holds further in, so the wedges' shared tip stays
    // invisible.
    addStop(light.get(), 0, palette::kLavender, 0.0);
    addStop(light.get(), 0.55, palette::kLavender, 0.10);
    addStop(light.get(), 1, palette::kLavender, 0.02);
    cairo_set_source(context, light.get());
    cairo_fill(context);
  }
}

void rim(cairo_t* context) {
  cairo_set_line_width(context, 1.5);
  cairo_set_source_rgba(context, 0.75, 0.7, 0.95, 0.18);
  cairo_arc(context, kRecord.cx, kRecord.cy, kRecord.r - 1.6, 0, 2 * kPi);
  cairo_stroke(context);
}

void label(cairo_t* context) {
  PatternPtr paper(cairo_pattern_create_radial(kLabel.cx - 8, kLabel.cy - 10, 2, kLabel.cx, kLabel.cy, kLabel.r));
  addStop(paper.get(), 0, rgb(0xff8aa6));
  addStop(paper.get(), 0.55, palette::kRose);
  addStop(paper.get(), 1, palette::kViolet);
  circlePath(context, kLabel);
  cairo_set_source(context, paper.get());
  cairo_fill(context);
  cairo_set_line_width(context, 1.2);
  setColour(context, palette::kCream, 0.55);
  cairo_arc(context, kLabel.cx, kLabel.cy, kLabel.r - 3, 0, 2 * kPi);
  cairo_stroke(context);
  setColour(context, palette::kCream, 0.95);
  larkPath(context, kLabel.cx + 1, kLabel.cy - 9, 0.36, -0.15);
  cairo_fill(context);
}

void spindleHole(cairo_t* context) {
  SavedState state(context);
  // Clearing removes whatever is already on the surface, including anything painted beneath the
  // record, and leaves full transparency. Painting the hole before the label would let the label
  // fill it again.
  cairo_set_operator(context, CAIRO_OPERATOR_CLEAR);
  circlePath(context, {kRecord.cx, kRecord.cy, kSpindleRadius});
  cairo_fill(context);
}

}  // namespace

void drawRecord(cairo_t* context, Look look) {
  vinyl(context);
  if (look == Look::Lit) litTracks(context);
  grooves(context);
  sheen(context);
  rim(context);
  label(context);
  spindleHole(context);
}

}  // namespace larkspin::skin
