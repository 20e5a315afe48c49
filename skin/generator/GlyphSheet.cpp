/*
 * Renders the ticker's font into one sheet, with a table of where each glyph lies. makeGlyphSheet
 * selects the font, measures the codes from 32 to 255, lets layOut pack the widths into rows, then
 * draws each glyph in its cell. Measuring and drawing share one context, so the widths fit what is
 * drawn. A code without a character gets a lozenge; the two spaces keep an empty cell.
 */
#include "GlyphSheet.h"

#include "Palette.h"
#include "Shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace larkspin::skin {

namespace {

constexpr double kPixelSize = 13.0;
constexpr double kBaseline = 17.0;     // from the glyph's top
constexpr double kHaloLeft = 3.0;      // the other 4 of the 7 halo pixels lie right
constexpr int kSpaceWidth = 10;
constexpr int kMinWidth = 10;
constexpr int kMaxWidth = 24;
constexpr int kNeutralWidth = 12;

// Windows-1252 for 128..159; 0 marks the five codes it leaves undefined.
constexpr std::array<char32_t, 32> kWindows1252{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

struct Metrics {
  unsigned long glyphIndex = 0;
  double advance = 0;
  int width = 0;
};

Metrics measure(cairo_t* context, const Typeface& face, int code) {
  const char32_t character = characterOfCode(code);
  if (character == 0) return {0, 0, kNeutralWidth};
  if (character == U' ' || character == 0xA0) return {0, 0, kSpaceWidth};
  Metrics metrics;
  metrics.glyphIndex = FT_Get_Char_Index(face.ftFace(), static_cast<FT_ULong>(character));
  cairo_glyph_t glyph{metrics.glyphIndex, 0, 0};
  cairo_text_extents_t extents{};
  cairo_glyph_extents(context, &glyph, 1, &extents);
  metrics.advance = extents.x_advance;
  // The ticker takes the 7 off again, so an advance of 8 gives width 15 and a step of 8. An
  // advance of 20 would give 27 and is held at 24; glyphPath then squeezes the letter.
  metrics.width = std::clamp(static_cast<int>(std::lround(extents.x_advance)) + kGlyphOverlap, kMinWidth, kMaxWidth);
  return metrics;
}

GlyphTable layOut(const std::array<Metrics, 256>& metrics) {
  GlyphTable table{};
  int x = 0;
  int band = 0;
  for (int code = 32; code < 256; ++code) {
    const int width = metrics[static_cast<size_t>(code)].width;
    // A glyph that would pass column 512 opens the next row. The sheet holds 168 / 24 = 7 rows,
    // and an eighth throws before its rectangle is stored.
    if (x + width > kSheetWidth) {
      ++band;
      x = 0;
    }
    if ((band + 1) * kGlyphHeight > kSheetHeight) throw std::runtime_error("the glyphs do not fit the sheet");
    table[static_cast<size_t>(code)] = {x, band * kGlyphHeight, width, kGlyphHeight};
    x += width;
  }
  return table;
}

// Undefined codes get a small hollow lozenge: visibly "some character".
void neutralPath(cairo_t* context, const GlyphRect& cell) {
  const double cx = cell.x + cell.width / 2.0;
  const double cy = cell.y + kBaseline - 5;
  cairo_move_to(context, cx, cy - 5);
  cairo_line_to(context, cx + 3.5, cy);
  cairo_line_to(context, cx, cy + 5);
  cairo_line_to(context, cx - 3.5, cy);
  cairo_close_path(context);
}

void glyphPath(cairo_t* context, const GlyphRect& cell, const Metrics& metrics) {
  const double room = cell.width - kGlyphOverlap;
  // Cairo keeps the path outside the saved state, so the outline stays squeezed after the matrix
  // is restored, while paintGlyph strokes it with an even pen. Advance 20 in a cell of 24 has 17
  // of room and is scaled by 0.85.
  SavedState state(context);
  cairo_translate(context, cell.x + kHaloLeft, cell.y + kBaseline);
  if (metrics.advance > room) cairo_scale(context, room / metrics.advance, 1.0);  // squeeze the widest
  cairo_glyph_t glyph{metrics.glyphIndex, 0, 0};
  cairo_glyph_path(context, &glyph, 1);
}

void paintGlyph(cairo_t* context, const GlyphRect& cell) {
  cairo_set_line_join(context, CAIRO_LINE_JOIN_ROUND);
  // Outer haze, then a firm dark outline, then the light letter.
  cairo_set_line_width(context, 7.0);
  setColour(context, rgb(0x0a0616), 0.45);
  // Preserving the path lets one outline serve all three passes; the final fill empties it for the
  // next glyph. Half of each stroke lies outside the letter: 3.5 pixels of haze, 2.1 of firm
  // outline.
  cairo_stroke_preserve(context);
  cairo_set_line_width(context, 4.2);
  setColour(context, rgb(0x0a0616), 1.0);
  cairo_stroke_preserve(context);
  PatternPtr face(cairo_pattern_create_linear(0, cell.y + 5, 0, cell.y + kBaseline + 2));
  addStop(face.get(), 0, rgb(0xfffaf0));
  addStop(face.get(), 0.55, palette::kCream);
  addStop(face.get(), 1, rgb(0xffc98a));
  cairo_set_source(context, face.get());
  cairo_fill(context);
}

}  // namespace

char32_t characterOfCode(int code) {
  if (code < 32 || code > 255 || code == 127) return 0;
  // Code 133 reads entry 5, 0x2026; code 129 reads a 0 and so counts as undefined. From 160 on,
  // Latin-1 codes equal their Unicode values.
  if (code >= 128 && code < 160) return kWindows1252[static_cast<size_t>(code - 128)];
  return static_cast<char32_t>(code);
}

GlyphSheet makeGlyphSheet(const Fonts& fonts) {
  SurfacePtr surface = makeSurface(kSheetWidth, kSheetHeight);
  ContextPtr context = makeContext(surface.get());
  cairo_t* cr = context.get();
  fonts.bold.use(cr, kPixelSize);
  FontOptionsPtr options(cairo_font_options_create());
  // Rounds advances to whole pixels; it must be set before measuring, as the widths depend on it.
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_ON);
  cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(cr, options.get());

  std::array<Metrics, 256> metrics{};
  for (int code = 32; code < 256; ++code) metrics[static_cast<size_t>(code)] = measure(cr, fonts.bold, code);
  GlyphSheet result{layOut(metrics), {}};

  for (int code = 33; code < 256; ++code) {
    const GlyphRect& cell = result.table[static_cast<size_t>(code)];
    const Metrics& m = metrics[static_cast<size_t>(code)];
    if (characterOfCode(code) == 0xA0) continue;
    SavedState state(cr);
    cairo_rectangle(cr, cell.x, cell.y, cell.width, cell.height);
    // Cells touch on the sheet, so without the clip a halo could stain the neighbouring glyph.
    cairo_clip(cr);
    if (characterOfCode(code) == 0) neutralPath(cr, cell);
    else glyphPath(cr, cell, m);
    paintGlyph(cr, cell);
  }
  result.sheet = imageFromSurface(surface.get());
  return result;
}

}  // namespace larkspin::skin
