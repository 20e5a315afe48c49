/*
 * Converts between cairo's premultiplied pixels and the straight ones the skin stores, and cuts
 * out rectangles. Both conversions step from row to row by the surface's own stride, which may be
 * longer than the row's pixels.
 */
#include "Image.h"

#include <algorithm>

namespace larkspin::skin {

namespace {

uint32_t unpremultiply(uint32_t pixel) {
  const uint32_t alpha = alphaOf(pixel);
  if (alpha == 0) return 0;
  auto channel = [&](int shift) {
    const uint32_t value = (pixel >> shift) & 0xFFu;
    // Adding half of alpha rounds to nearest: value 64 at alpha 128 gives (16320 + 64) / 128 =
    // 128. The cap keeps a value above its alpha from spilling into the next channel.
    return std::min<uint32_t>(255u, (value * 255u + alpha / 2u) / alpha) << shift;
  };
  return (alpha << 24) | channel(16) | channel(8) | channel(0);
}

uint32_t premultiply(uint32_t pixel) {
  const uint32_t alpha = alphaOf(pixel);
  auto channel = [&](int shift) {
    const uint32_t value = (pixel >> shift) & 0xFFu;
    return ((value * alpha + 127u) / 255u) << shift;
  };
  return (alpha << 24) | channel(16) | channel(8) | channel(0);
}

}  // namespace

Image imageFromSurface(cairo_surface_t* surface) {
  // Finishes pending drawing, so that the memory read below is current.
  cairo_surface_flush(surface);
  Image image(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < image.height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < image.width; ++x) image.at(x, y) = unpremultiply(row[x]);
  }
  return image;
}

SurfacePtr surfaceFromImage(const Image& image) {
  SurfacePtr surface = makeSurface(image.width, image.height);
  cairo_surface_flush(surface.get());
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < image.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < image.width; ++x) row[x] = premultiply(image.at(x, y));
  }
  // Tells cairo the pixels were written directly, so it drops what it may have cached.
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

// The rectangle is not clamped to the picture; the caller must keep it inside.
Image crop(const Image& image, int x, int y, int width, int height) {
  Image part(width, height);
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) part.at(column, row) = image.at(x + column, y + row);
  }
  return part;
}

}  // namespace larkspin::skin
