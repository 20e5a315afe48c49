// The ticker's bitmap font: glyphs for codes 32..255 (Latin-1, with the
// Windows-1252 characters in 128..159), 24 pixels high, each with a dark
// halo 3 to 4 pixels wide that the ticker overlaps (it advances by the
// glyph's width minus 7).
#pragma once

#include "Image.h"
#include "SkinFiles.h"
#include "Typeface.h"

namespace larkspin::skin {

inline constexpr int kSheetWidth = 512;
inline constexpr int kSheetHeight = 168;
inline constexpr int kGlyphHeight = 24;
inline constexpr int kGlyphOverlap = 7;

// The character a code stands for, or 0 where Windows-1252 defines none.
char32_t characterOfCode(int code);

struct GlyphSheet {
  GlyphTable table;
  Image sheet;
};

GlyphSheet makeGlyphSheet(const Fonts& fonts);

}  // namespace larkspin::skin
