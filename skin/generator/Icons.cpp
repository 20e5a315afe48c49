/*
 * Draws the record icon and the hand cursor from shapes rather than stored pictures. paintIcon
 * renders the record at a given size; makeIcon turns it into straight pixels, while
 * writeDesktopIcons hands the surface itself to cairo's PNG writer.
 */
#include "Icons.h"

#include "Palette.h"
#include "Shapes.h"

#include <stdexcept>
#include <string>

namespace larkspin::skin {

namespace {

// The record in small: vinyl, a few lit tracks, the rose label.
void iconRecord(cairo_t* context, double size) {
  const double c = size / 2;
  const double r = size / 2 - 0.5;
  circlePath(context, {c, c, r});
  fillVertical(context, 0, size, rgb(0x2a2536), palette::kInk);
  const int tracks = size >= 32 ? 4 : 2;
  const double inner = r * 0.42;
  const double pitch = (r * 0.92 - inner) / tracks;
  cairo_set_line_width(context, pitch * 0.6);
  for (int i = 0; i < tracks; ++i) {
    // Spreads the tracks over the band colours: four tracks take entries 1, 3, 5 and 7, two take 1
    // and 5.
    const Colour colour = palette::kBands[static_cast<size_t>(i * 8 / tracks + 1)];
    setColour(context, colour);
    const double radius = inner + pitch * (i + 0.5);
    cairo_arc(context, c, c, radius, kPi * (0.8 + 0.15 * i), kPi * (2.1 - 0.1 * i));
    cairo_stroke(context);
  }
  circlePath(context, {c, c, inner * 0.8});
  setColour(context, palette::kRose);
  cairo_fill(context);
  // The floor of 0.8 keeps the hole visible at 16 pixels, where size / 24 would give 0.67.
  circlePath(context, {c, c, std::max(0.8, size / 24.0)});
  setColour(context, palette::kInk);
  cairo_fill(context);
}

void handPath(cairo_t* context) {
  // Index finger up (its tip holds the hot spot at 5, 2), three fingers
  // folded, thumb to the left.
  roundedBox(context, {2.5, 2.0, 5.5, 15}, 2.75);
  roundedBox(context, {7.0, 9.0, 5.0, 10}, 2.5);
  roundedBox(context, {11.0, 10.0, 5.0, 9}, 2.5);
  roundedBox(context, {15.0, 11.0, 4.5, 8}, 2.25);
  roundedBox(context, {2.5, 13.0, 17, 11}, 4);
  cairo_save(context);
  cairo_translate(context, 1.5, 18);
  cairo_rotate(context, -0.6);
  roundedBox(context, {-2.5, -2.5, 8, 4.5}, 2.25);
  cairo_restore(context);
  // Fingers, palm and thumb overlap; the winding rule fills them as one hand, where even-odd would
  // leave holes in the overlaps.
  cairo_set_fill_rule(context, CAIRO_FILL_RULE_WINDING);
}

SurfacePtr paintIcon(int size) {
  SurfacePtr surface = makeSurface(size, size);
  ContextPtr context = makeContext(surface.get());
  iconRecord(context.get(), size);
  return surface;
}

}  // namespace

Image makeIcon(int size) { return imageFromSurface(paintIcon(size).get()); }

void writeDesktopIcons(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  for (const int size : kDesktopIconSizes) {
    const std::filesystem::path path = folder / (std::to_string(size) + ".png");
    // A failed write ends the loop with the exception; sizes already written stay in the folder.
    if (cairo_surface_write_to_png(paintIcon(size).get(), path.c_str()) != CAIRO_STATUS_SUCCESS) {
      throw std::runtime_error("cannot write " + path.string());
    }
  }
}

Image makeHandCursor() {
  SurfacePtr surface = makeSurface(32, 32);
  ContextPtr context = makeContext(surface.get());
  cairo_t* cr = context.get();
  cairo_translate(cr, 0.5, 0.5);
  handPath(cr);
  cairo_set_line_width(cr, 2.0);
  setColour(cr, rgb(0x000000));
  // Black goes first, 2 wide, then white covers its inner half and the outlines inside the hand,
  // so a rim of 1 pixel remains.
  cairo_stroke_preserve(cr);
  setColour(cr, rgb(0xffffff));
  cairo_fill(cr);
  return imageFromSurface(surface.get());
}

}  // namespace larkspin::skin
