// Owning handles for cairo objects: every cairo object the generator makes is
// released by its handle, never by hand.
#pragma once

#include <cairo.h>

#include <memory>

namespace larkspin::skin {

struct SurfaceRelease {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextRelease {
  void operator()(cairo_t* context) const { cairo_destroy(context); }
};
struct PatternRelease {
  void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
};
struct FontFaceRelease {
  void operator()(cairo_font_face_t* face) const { cairo_font_face_destroy(face); }
};

struct FontOptionsRelease {
  void operator()(cairo_font_options_t* options) const { cairo_font_options_destroy(options); }
};

using FontOptionsPtr = std::unique_ptr<cairo_font_options_t, FontOptionsRelease>;
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using ContextPtr = std::unique_ptr<cairo_t, ContextRelease>;
using PatternPtr = std::unique_ptr<cairo_pattern_t, PatternRelease>;
using FontFacePtr = std::unique_ptr<cairo_font_face_t, FontFaceRelease>;

// A fresh, fully transparent ARGB32 surface.
SurfacePtr makeSurface(int width, int height);
// An A8 surface for masks.
SurfacePtr makeMask(int width, int height);
ContextPtr makeContext(cairo_surface_t* surface);

// cairo_save / cairo_restore as a scope.
class SavedState {
 public:
  explicit SavedState(cairo_t* context) : context_(context) { cairo_save(context_); }
  ~SavedState() { cairo_restore(context_); }
  SavedState(const SavedState&) = delete;
  SavedState& operator=(const SavedState&) = delete;

 private:
  cairo_t* context_ = nullptr;
};

}  // namespace larkspin::skin
