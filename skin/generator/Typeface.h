// The free fonts the skin is drawn with, opened through FreeType from fixed
// files so the build never depends on what a font configuration would pick.
#pragma once

#include "CairoHandles.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <memory>

namespace larkspin::skin {

struct FreeTypeRelease {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
using FreeTypePtr = std::unique_ptr<FT_LibraryRec_, FreeTypeRelease>;

// One font file: FreeType's face for metrics and glyph indices, and cairo's
// face for drawing. Cairo owns the FreeType face once it is handed over
// (released through the cairo face's user data), so it outlives every cached
// cairo font built on it.
class Typeface {
 public:
  Typeface(FT_Library library, const std::filesystem::path& file);

  [[nodiscard]] FT_Face ftFace() const { return ftFace_; }
  [[nodiscard]] cairo_font_face_t* cairoFace() const { return cairoFace_.get(); }
  // Selects this face at a pixel size on a cairo context.
  void use(cairo_t* context, double pixelSize) const;

 private:
  FT_Face ftFace_ = nullptr;  // owned by cairoFace_
  FontFacePtr cairoFace_;
};

// The faces of the DejaVu family the skin uses.
struct Fonts {
  explicit Fonts(const std::filesystem::path& folder);

  FreeTypePtr library;  // declared first: destroyed after every face
  Typeface sans;
  Typeface bold;
};

// Draws text with its left end (or centre) at the given baseline point.
double textWidth(cairo_t* context, const char* utf8);
void showText(cairo_t* context, double x, double baseline, const char* utf8);
void showCentred(cairo_t* context, double centreX, double baseline, const char* utf8);
// Text with extra space between letters (for small capitals and titles).
double spacedWidth(cairo_t* context, const char* utf8, double spacing);
void showSpaced(cairo_t* context, double x, double baseline, const char* utf8, double spacing);
void pathSpaced(cairo_t* context, double x, double baseline, const char* utf8, double spacing);

}  // namespace larkspin::skin
