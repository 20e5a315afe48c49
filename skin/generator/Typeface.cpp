/*
 * Opens font files through FreeType, wraps them for cairo, and measures and draws text. The text
 * functions take no font: they use whatever the context has selected, so Typeface::use must come
 * before measuring as well as drawing, and with the same size for both. Spaced text is handled one
 * character at a time, and its width and its path follow the same advances.
 */
#include "Typeface.h"

#include <cairo-ft.h>

#include <stdexcept>
#include <string>

namespace larkspin::skin {

namespace {

// Cairo tells user data apart by the address of its key, so this needs no value but must stay a
// single static object.
cairo_user_data_key_t ftFaceKey;

// Runs when the last reference to the cairo face goes. A context or cached font may hold one
// longer than the Typeface does, and the FreeType library must still be open then.
void releaseFtFace(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

FreeTypePtr openLibrary() {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) throw std::runtime_error("FreeType did not start");
  return FreeTypePtr(library);
}

struct FaceRelease {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};

// Iterates over the characters of a UTF-8 string, one code point at a time.
template <typename Each>
void forEachCharacter(const char* utf8, Each each) {
  const std::string text(utf8);
  for (size_t i = 0; i < text.size();) {
    // The lead byte gives the length: 0xC3 means 2 bytes, 0xE2 means 3. Anything below 0xC0 goes
    // alone, and substr stops at the end of the text, so a sequence cut short still ends the loop.
    size_t length = 1;
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead >= 0xF0) length = 4;
    else if (lead >= 0xE0) length = 3;
    else if (lead >= 0xC0) length = 2;
    each(text.substr(i, length));
    i += length;
  }
}

}  // namespace

Typeface::Typeface(FT_Library library, const std::filesystem::path& file) {
  FT_Face face = nullptr;
  if (FT_New_Face(library, file.c_str(), 0, &face) != 0) {
    throw std::runtime_error("cannot open font " + file.string());
  }
  // Holds the face until cairo has taken charge of it, so that a throw below still frees it.
  std::unique_ptr<FT_FaceRec_, FaceRelease> owned(face);
  cairoFace_.reset(cairo_ft_font_face_create_for_ft_face(face, 0));
  if (cairo_font_face_set_user_data(cairoFace_.get(), &ftFaceKey, face, releaseFtFace) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("cairo did not take the font " + file.string());
  }
  // From here the cairo face frees it; keeping `owned` as well would free it twice.
  ftFace_ = owned.release();
}

void Typeface::use(cairo_t* context, double pixelSize) const {
  cairo_set_font_face(context, cairoFace_.get());
  cairo_set_font_size(context, pixelSize);
}

Fonts::Fonts(const std::filesystem::path& folder)
    : library(openLibrary()),
      sans(library.get(), folder / "DejaVuSans.ttf"),
      bold(library.get(), folder / "DejaVuSans-Bold.ttf") {}

double textWidth(cairo_t* context, const char* utf8) {
  cairo_text_extents_t extents{};
  cairo_text_extents(context, utf8, &extents);
  // The advance, not the inked width: it counts spaces and the gaps beside letters, so the widths
  // of neighbouring pieces add up.
  return extents.x_advance;
}

void showText(cairo_t* context, double x, double baseline, const char* utf8) {
  cairo_move_to(context, x, baseline);
  cairo_show_text(context, utf8);
}

void showCentred(cairo_t* context, double centreX, double baseline, const char* utf8) {
  showText(context, centreX - textWidth(context, utf8) / 2.0, baseline, utf8);
}

double spacedWidth(cairo_t* context, const char* utf8, double spacing) {
  double width = 0.0;
  int count = 0;
  forEachCharacter(utf8, [&](const std::string& character) {
    width += textWidth(context, character.c_str());
    ++count;
  });
  // Space goes between letters only: three letters at spacing 2 add 4. Empty text gives 0 instead
  // of a negative width.
  return count == 0 ? 0.0 : width + spacing * (count - 1);
}

// `x` serves as the pen and moves on by each character's own advance, so pairs are not kerned. The
// outlines join the current path, which the caller then fills or strokes.
void pathSpaced(cairo_t* context, double x, double baseline, const char* utf8, double spacing) {
  forEachCharacter(utf8, [&](const std::string& character) {
    cairo_move_to(context, x, baseline);
    cairo_text_path(context, character.c_str());
    x += textWidth(context, character.c_str()) + spacing;
  });
}

void showSpaced(cairo_t* context, double x, double baseline, const char* utf8, double spacing) {
  pathSpaced(context, x, baseline, utf8, spacing);
  // Fills all letters in one go, together with any path that was already on the context, and
  // leaves the path empty.
  cairo_fill(context);
}

}  // namespace larkspin::skin
