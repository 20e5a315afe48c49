/*
 * Paints the skin's controls with cairo, in a resting, lit or pressed look. drawControl finds the
 * control's place in kButtons and passes it to the painter for its shape: a round button, a slider
 * strip, a window pill or the link badge. The painters share the context's current path: triangle
 * and bar only add to it, and paintSymbol then fills whatever has gathered there. drawKnob stands
 * apart and takes its position from the caller. Both entry points save the cairo state first, so
 * colours, line widths and caps set on the way don't leak out.
 */
#include "Controls.h"

#include "Palette.h"
#include "Shapes.h"

#include <cmath>

namespace larkspin::skin {

namespace {

// Rest leaves the switch and takes the plain brass below it.
Colour symbolColour(Look look) {
  switch (look) {
    case Look::Lit: return palette::kBrassLight;
    case Look::Pressed: return palette::kBrassDark;
    case Look::Rest: break;
  }
  return palette::kBrass;
}

// A round button: a brushed ring, a dark glass face, a brass symbol.
void roundFace(cairo_t* context, Circle disc, Look look) {
  const bool lit = look == Look::Lit;
  const bool pressed = look == Look::Pressed;
  // The ring's gradient runs from the top left to the bottom right of the disc, so the light seems
  // to fall from the top left.
  PatternPtr ring(cairo_pattern_create_linear(disc.cx - disc.r, disc.cy - disc.r, disc.cx + disc.r, disc.cy + disc.r));
  addStop(ring.get(), 0, lit ? rgb(0xb8a2c8) : rgb(0x8a7f9c));
  addStop(ring.get(), 0.5, rgb(0x3a3446));
  addStop(ring.get(), 1, pressed ? rgb(0x6a6078) : rgb(0x15121b));
  circlePath(context, disc);
  cairo_set_source(context, ring.get());
  cairo_fill(context);

  // The ring is 14% of the radius but at least 2 units wide: a radius of 10 gives 2 rather than
  // 1.4, a radius of 20 gives 2.8.
  const double inner = disc.r - std::max(2.0, disc.r * 0.14);
  // The gradient starts from a point above the centre, which puts the face's first colour stop
  // high on the disc instead of in its middle.
  PatternPtr face(cairo_pattern_create_radial(disc.cx, disc.cy - inner * 0.4, 0, disc.cx, disc.cy, inner));
  if (lit) {
    addStop(face.get(), 0, rgb(0x6a4a52));
    addStop(face.get(), 1, rgb(0x2a1e30));
  } else if (pressed) {
    addStop(face.get(), 0, rgb(0x141119));
    addStop(face.get(), 1, rgb(0x1f1a28));
  } else {
    addStop(face.get(), 0, rgb(0x3a3448));
    addStop(face.get(), 1, rgb(0x17141f));
  }
  circlePath(context, {disc.cx, disc.cy, inner});
  cairo_set_source(context, face.get());
  cairo_fill(context);
  if (lit) glow(context, disc.cx, disc.cy, inner, palette::kBrass, 0.35);

  // Gloss on the upper half (a shadow instead while pressed).
  SavedState state(context);
  // The clip keeps the gloss inside the face. The SavedState above lifts it on return; otherwise
  // it would also cut the symbol that roundButton draws next.
  circlePath(context, {disc.cx, disc.cy, inner});
  cairo_clip(context);
  cairo_new_path(context);
  // A unit circle is scaled into an ellipse reaching from 1.05 to 0.05 of the inner radius above
  // the centre, so it covers the upper half and the clip trims its top. The path outlives
  // cairo_restore, so the fill runs with the scaling already undone.
  cairo_save(context);
  cairo_translate(context, disc.cx, disc.cy - inner * 0.55);
  cairo_scale(context, inner * 0.85, inner * 0.5);
  cairo_arc(context, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(context);
  cairo_set_source_rgba(context, pressed ? 0 : 1, pressed ? 0 : 1, pressed ? 0 : 1, pressed ? 0.35 : 0.09);
  cairo_fill(context);
}

// Adds a right-pointing triangle to the path without painting it. The tip lies further from cx
// than the back edge (0.68 against 0.42 of the size), which keeps the visual weight near cx.
void triangle(cairo_t* context, double cx, double cy, double size) {
  cairo_move_to(context, cx - size * 0.42, cy - size * 0.6);
  cairo_line_to(context, cx + size * 0.68, cy);
  cairo_line_to(context, cx - size * 0.42, cy + size * 0.6);
  cairo_close_path(context);
}

void bar(cairo_t* context, double x, double y, double w, double h) { roundedBox(context, {x, y, w, h}, 0.8); }

// The symbol in brass, lighter towards the top.
void paintSymbol(cairo_t* context, Look look, Circle disc) {
  // The gradient is tied to the disc, not to the symbol, so its span doesn't depend on which
  // symbol is in the path. One fill paints all the pieces together.
  PatternPtr metal(cairo_pattern_create_linear(0, disc.cy - disc.r * 0.5, 0, disc.cy + disc.r * 0.5));
  addStop(metal.get(), 0, mix(symbolColour(look), palette::kCream, 0.35));
  addStop(metal.get(), 1, symbolColour(look));
  cairo_set_source(context, metal.get());
  cairo_fill(context);
}

void roundButton(cairo_t* context, Control control, Look look) {
  // Play's disc is the starting value, and any control the switch doesn't name keeps it.
  Circle disc = kPlayDisc;
  switch (control) {
    case Control::Pause: disc = kPauseDisc; break;
    case Control::Stop: disc = kStopDisc; break;
    case Control::Next: disc = kNextDisc; break;
    case Control::Prev: disc = kPrevDisc; break;
    default: break;
  }
  roundFace(context, disc, look);
  // A pressed symbol drops by one unit while its disc stays put, which makes the button look
  // pushed in.
  const double dy = look == Look::Pressed ? 1.0 : 0.0;
  const double cx = disc.cx;
  const double cy = disc.cy + dy;
  const double s = disc.r;
  switch (control) {
    case Control::Play: triangle(context, cx + 1, cy, s * 0.62); break;
    case Control::Pause:
      // The bars run from -0.33 to -0.11 and from 0.11 to 0.33 of the radius, so the pair is
      // symmetrical about cx.
      bar(context, cx - s * 0.33, cy - s * 0.36, s * 0.22, s * 0.72);
      bar(context, cx + s * 0.11, cy - s * 0.36, s * 0.22, s * 0.72);
      break;
    case Control::Stop: bar(context, cx - s * 0.32, cy - s * 0.32, s * 0.64, s * 0.64); break;
    case Control::Next:
      // The two triangles overlap between -0.05 and 0.16 of the radius, and the second tip reaches
      // 0.5, just where the bar begins. They wind the same way, so the overlap stays filled.
      triangle(context, cx - s * 0.18, cy, s * 0.5);
      triangle(context, cx + s * 0.16, cy, s * 0.5);
      bar(context, cx + s * 0.5, cy - s * 0.3, s * 0.13, s * 0.6);
      break;
    case Control::Prev: {
      // Prev is Next mirrored: the translate and the negative scale map x to 2 * cx - x, so the
      // bar's edge at cx + 0.5 * s lands at cx - 0.5 * s. The path keeps its mirrored points after
      // the state is restored, and paintSymbol works in normal coordinates again.
      SavedState state(context);
      cairo_translate(context, 2 * cx, 0);
      cairo_scale(context, -1, 1);
      triangle(context, cx - s * 0.18, cy, s * 0.5);
      triangle(context, cx + s * 0.16, cy, s * 0.5);
      bar(context, cx + s * 0.5, cy - s * 0.3, s * 0.13, s * 0.6);
      break;
    }
    default: break;
  }
  paintSymbol(context, look, disc);
}

// A slider strip: a groove in the plate that fills with warm light.
void strip(cairo_t* context, const ButtonPlace& place, Look look) {
  // The half-unit inset puts the one-unit outline on pixel centres, where it stays sharp.
  const Box box{place.x + 0.5, place.y + 0.5, place.width - 1.0, place.height - 1.0};
  roundedBox(context, box, 2.5);
  if (look == Look::Rest) {
    fillVertical(context, box.y, box.y + box.h, rgb(0x040308), rgb(0x1c1826));
    roundedBox(context, box, 2.5);
    cairo_set_line_width(context, 1.0);
    setColour(context, palette::kBevel, 0.45);
    cairo_stroke(context);
    // Only the resting groove gets an outline; lit and pressed strips are a plain gradient, with
    // pressed one shade darker at each stop.
    return;
  }
  const bool lit = look == Look::Lit;
  PatternPtr light(cairo_pattern_create_linear(0, box.y, 0, box.y + box.h));
  addStop(light.get(), 0, lit ? palette::kBrassLight : palette::kBrass);
  addStop(light.get(), 0.5, lit ? palette::kBrass : palette::kBrassDark);
  addStop(light.get(), 1, lit ? palette::kBrassDark : rgb(0x5a3418));
  cairo_set_source(context, light.get());
  cairo_fill(context);
}

// Minimise, credits and close: three small brass-rimmed pills.
void windowButton(cairo_t* context, const ButtonPlace& place, Look look) {
  const Box pill{place.x + 1.0, place.y + 1.0, place.width - 2.0, place.height - 2.0};
  const bool lit = look == Look::Lit;
  const bool pressed = look == Look::Pressed;
  roundedBox(context, pill, 4);
  fillVertical(context, pill.y, pill.y + pill.h, pressed ? rgb(0x120f18) : (lit ? rgb(0x5a4460) : rgb(0x3a3448)),
               pressed ? rgb(0x2a2434) : (lit ? rgb(0x2e2236) : rgb(0x1a1722)));
  // The rim is inset by half its line width and its corner radius shrinks by the same half, from 4
  // to 3.5, so it follows the pill's edge from inside.
  roundedBox(context, {pill.x + 0.5, pill.y + 0.5, pill.w - 1, pill.h - 1}, 3.5);
  cairo_set_line_width(context, 1.0);
  setColour(context, lit ? palette::kBrassLight : palette::kBrassDark, lit ? 0.9 : 0.7);
  cairo_stroke(context);

  const double cx = place.x + place.width / 2.0;
  const double cy = place.y + place.height / 2.0 + (pressed ? 1.0 : 0.0);
  setColour(context, symbolColour(look));
  cairo_set_line_width(context, 1.4);
  cairo_set_line_cap(context, CAIRO_LINE_CAP_ROUND);
  switch (place.control) {
    case Control::Minimise:
      cairo_move_to(context, cx - 2, cy + 3);
      cairo_line_to(context, cx + 2, cy + 3);
      cairo_stroke(context);
      break;
    case Control::Credits:  // a small "i": the notes about this disk
      cairo_arc(context, cx, cy - 3.2, 0.9, 0, 2 * kPi);
      cairo_fill(context);
      cairo_move_to(context, cx, cy - 0.8);
      cairo_line_to(context, cx, cy + 3.5);
      cairo_stroke(context);
      break;
    // Close, the one other control that drawControl sends here, gets a cross.
    default:
      cairo_move_to(context, cx - 2, cy - 2);
      cairo_line_to(context, cx + 2, cy + 2);
      cairo_move_to(context, cx + 2, cy - 2);
      cairo_line_to(context, cx - 2, cy + 2);
      cairo_stroke(context);
      break;
  }
}

// The link: a brass rosette, as a sticker on the sleeve's corner.
void linkBadge(cairo_t* context, const Fonts& fonts, Look look) {
  const bool lit = look == Look::Lit;
  const bool pressed = look == Look::Pressed;
  // The whole badge drops by one unit when pressed, since everything below is placed from this
  // circle; a round button moves only its symbol.
  const Circle badge{kLinkBadge.cx, kLinkBadge.cy + (pressed ? 1.0 : 0.0), kLinkBadge.r};
  starPath(context, badge, badge.r - 3.2, 24, -kPi / 2);
  PatternPtr foil(cairo_pattern_create_linear(badge.cx - badge.r, badge.cy - badge.r, badge.cx + badge.r,
                                              badge.cy + badge.r));
  addStop(foil.get(), 0, lit ? rgb(0xfff0c8) : (pressed ? rgb(0xc89048) : rgb(0xffd98c)));
  addStop(foil.get(), 0.5, lit ? rgb(0xffc060) : (pressed ? rgb(0x9a5c24) : palette::kBrass));
  addStop(foil.get(), 1, lit ? rgb(0xd08838) : (pressed ? rgb(0x6a3a14) : palette::kBrassDark));
  cairo_set_source(context, foil.get());
  cairo_fill(context);

  const Circle seal{badge.cx, badge.cy, badge.r - 7};
  circlePath(context, seal);
  fillVertical(context, seal.cy - seal.r, seal.cy + seal.r, lit ? rgb(0x4a2a5c) : rgb(0x35203f),
               lit ? rgb(0x2a1438) : rgb(0x1c1026));
  cairo_set_line_width(context, 1.0);
  setColour(context, palette::kBrassLight, lit ? 0.9 : 0.6);
  cairo_arc(context, seal.cx, seal.cy, seal.r - 2.5, 0, 2 * kPi);
  cairo_stroke(context);

  SavedState state(context);
  // With the origin at the seal's centre, the text offsets below are relative to it. The rotation
  // of -0.2 radians tilts the text about 11 degrees anticlockwise, because cairo's y axis points
  // down.
  cairo_translate(context, seal.cx, seal.cy);
  cairo_rotate(context, -0.2);
  const Colour ink = lit ? palette::kCream : palette::kBrassLight;
  setColour(context, ink, 0.85);
  fonts.sans.use(context, 7.5);
  showCentred(context, 0, -9, "visit the");
  setColour(context, ink);
  fonts.bold.use(context, 9.5);
  // The width depends on the font chosen just above, so it must be measured after that call and
  // with the same spacing as the drawing.
  const double width = spacedWidth(context, "WEBSITE", 0.6);
  showSpaced(context, -width / 2, 3, "WEBSITE", 0.6);
  fonts.bold.use(context, 11);
  setColour(context, lit ? palette::kBands[1] : palette::kBrass);
  showCentred(context, 0, 16, "\u2197");
}

}  // namespace

void drawControl(cairo_t* context, const Fonts& fonts, Control control, Look look) {
  SavedState state(context);
  // The first matching place is drawn and ends the call; a control without an entry in kButtons
  // draws nothing.
  for (const ButtonPlace& place : kButtons) {
    if (place.control != control) continue;
    switch (control) {
      case Control::PositionStrip:
      case Control::VolumeStrip: strip(context, place, look); return;
      case Control::Minimise:
      case Control::Credits:
      case Control::Close: windowButton(context, place, look); return;
      case Control::Link: linkBadge(context, fonts, look); return;
      default: roundButton(context, control, look); return;
    }
  }
}

void drawKnob(cairo_t* context, double x, double y, bool volume) {
  SavedState state(context);
  const Box body{x + 0.5, y + 0.5, kKnobWidth - 1.0, kKnobHeight - 1.0};
  roundedBox(context, body, 5);
  fillVertical(context, body.y, body.y + body.h, palette::kBrassLight, palette::kBrassDark);
  roundedBox(context, body, 5);
  cairo_set_line_width(context, 1.0);
  setColour(context, rgb(0x3a200c), 0.9);
  cairo_stroke(context);
  // A jewel for the volume, a grip line for the position.
  if (volume) {
    // The marks sit at fixed offsets, centred on x + 8 and y + 5.5, and don't follow kKnobWidth or
    // kKnobHeight if those change.
    circlePath(context, {x + 8, y + 5.5, 2.4});
    setColour(context, palette::kBands[6]);
    cairo_fill(context);
  } else {
    cairo_set_line_width(context, 1.2);
    setColour(context, rgb(0x3a200c), 0.85);
    cairo_move_to(context, x + 8, y + 2.5);
    cairo_line_to(context, x + 8, y + 8.5);
    cairo_stroke(context);
  }
  setColour(context, palette::kCream, 0.55);
  cairo_move_to(context, x + 4, y + 2);
  cairo_line_to(context, x + 12, y + 2);
  cairo_set_line_width(context, 0.8);
  cairo_stroke(context);
}

}  // namespace larkspin::skin
