/*
 * Provides the drawing helpers the scenes are built from: path builders, gradient fills, a blur,
 * masks and a repeatable number sequence. The path builders add closed outlines and leave filling
 * to the caller, while fillVertical and glow paint at once and use up the path. The blur works on
 * raw pixels outside cairo, so it flushes before reading and marks the surface dirty after
 * writing.
 */
#include "Shapes.h"

#include <algorithm>
#include <cmath>

namespace larkspin::skin {

void roundedBox(cairo_t* context, Box box, double radius) {
  // Limits the radius to half the shorter side, so the corner arcs cannot cross: radius 9 on a box
  // 10 high becomes 5.
  const double r = std::min({radius, box.w / 2, box.h / 2});
  // Without a new sub-path, cairo would draw a line from the previous shape's last point to this
  // arc.
  cairo_new_sub_path(context);
  cairo_arc(context, box.x + box.w - r, box.y + r, r, -kPi / 2, 0);
  cairo_arc(context, box.x + box.w - r, box.y + box.h - r, r, 0, kPi / 2);
  cairo_arc(context, box.x + r, box.y + box.h - r, r, kPi / 2, kPi);
  cairo_arc(context, box.x + r, box.y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(context);
}

void circlePath(cairo_t* context, Circle circle) {
  cairo_new_sub_path(context);
  cairo_arc(context, circle.cx, circle.cy, circle.r, 0, 2 * kPi);
  cairo_close_path(context);
}

void annulusPath(cairo_t* context, double cx, double cy, double inner, double outer) {
  cairo_new_sub_path(context);
  cairo_arc(context, cx, cy, outer, 0, 2 * kPi);
  cairo_close_path(context);
  cairo_new_sub_path(context);
  // The inner circle runs against the outer one, so their winding cancels and the middle stays
  // open under either fill rule.
  cairo_arc_negative(context, cx, cy, inner, 2 * kPi, 0);
  cairo_close_path(context);
}

void starPath(cairo_t* context, Circle circle, double innerRadius, int points, double rotation) {
  cairo_new_sub_path(context);
  for (int i = 0; i < points * 2; ++i) {
    // Alternates outer and inner corners at equal angles: 5 points give 10 corners, 36 degrees
    // apart, the first on the outer radius at the given rotation.
    const double angle = rotation + kPi * i / points;
    const double radius = (i % 2 == 0) ? circle.r : innerRadius;
    cairo_line_to(context, circle.cx + radius * std::cos(angle), circle.cy + radius * std::sin(angle));
  }
  cairo_close_path(context);
}

void fillVertical(cairo_t* context, double top, double bottom, Colour upper, Colour lower, double alpha) {
  PatternPtr gradient(cairo_pattern_create_linear(0, top, 0, bottom));
  addStop(gradient.get(), 0, upper, alpha);
  addStop(gradient.get(), 1, lower, alpha);
  cairo_set_source(context, gradient.get());
  cairo_fill(context);
}

void glow(cairo_t* context, double cx, double cy, double radius, Colour colour, double alpha) {
  PatternPtr gradient(cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius));
  addStop(gradient.get(), 0, colour, alpha);
  // Falls quickly, then trails off: alpha 0.4 drops to 0.18 at 35 percent of the radius. The
  // circle joins any path already open, so start with an empty one.
  addStop(gradient.get(), 0.35, colour, alpha * 0.45);
  addStop(gradient.get(), 1, colour, 0);
  cairo_set_source(context, gradient.get());
  cairo_arc(context, cx, cy, radius, 0, 2 * kPi);
  cairo_fill(context);
}

namespace {

// One horizontal and one vertical running-sum pass over packed channels.
void blurPass(std::vector<uint32_t>& pixels, int width, int height, int radius) {
  std::vector<uint32_t> out(pixels.size());
  const int span = 2 * radius + 1;
  auto run = [&](int count, int lines, auto index) {
    for (int line = 0; line < lines; ++line) {
      for (int i = 0; i < count; ++i) {
        uint32_t sums[4] = {0, 0, 0, 0};
        for (int k = -radius; k <= radius; ++k) {
          // Neighbours outside the picture count as zero, yet the divisor stays the full span, so
          // colour fades towards the borders.
          if (i + k < 0 || i + k >= count) continue;
          const uint32_t p = pixels[index(line, i + k)];
          for (int c = 0; c < 4; ++c) sums[c] += (p >> (8 * c)) & 0xFFu;
        }
        uint32_t value = 0;
        // Adding half the span rounds to nearest. With radius 1, the values 0, 0, 255 give (255 +
        // 1) / 3 = 85.
        for (int c = 0; c < 4; ++c) value |= ((sums[c] + span / 2) / span) << (8 * c);
        out[index(line, i)] = value;
      }
    }
    // Makes this result the input of the second direction; the old buffer is then overwritten
    // completely.
    pixels.swap(out);
  };
  const auto w = static_cast<size_t>(width);
  run(width, height, [&](int y, int x) { return static_cast<size_t>(y) * w + static_cast<size_t>(x); });
  run(height, width, [&](int x, int y) { return static_cast<size_t>(y) * w + static_cast<size_t>(x); });
}

}  // namespace

// Expects an image surface with 4 bytes per pixel, since rows are read as 32-bit values. Each pass
// widens the spread by the radius, and zero passes change nothing.
void blur(cairo_surface_t* surface, int radius, int passes) {
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    // Stride is in bytes and may exceed the row's pixels, so rows are copied one at a time into a
    // packed buffer.
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    std::copy(row, row + width, pixels.begin() + static_cast<ptrdiff_t>(y) * width);
  }
  for (int pass = 0; pass < passes; ++pass) blurPass(pixels, width, height, radius);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    std::copy(pixels.begin() + static_cast<ptrdiff_t>(y) * width,
              pixels.begin() + static_cast<ptrdiff_t>(y + 1) * width, row);
  }
  cairo_surface_mark_dirty(surface);
}

SurfacePtr renderMask(int width, int height, const std::function<void(cairo_t*)>& draw) {
  SurfacePtr mask = makeMask(width, height);
  ContextPtr context = makeContext(mask.get());
  cairo_set_source_rgba(context.get(), 0, 0, 0, 1);
  draw(context.get());
  // Completes pending drawing, because maskAt reads the memory directly.
  cairo_surface_flush(mask.get());
  return mask;
}

uint8_t maskAt(cairo_surface_t* mask, int x, int y) {
  const unsigned char* data = cairo_image_surface_get_data(mask);
  // One byte per pixel, so x is the byte offset within the row. Coordinates are not checked and
  // must lie inside the mask.
  return data[static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(mask) + x];
}

double Scatter::next() {
  // xorshift32: tiny, fixed and the same everywhere.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  // The low 24 bits divided by 2^24 give a value from 0 up to but excluding 1; state 1 becomes
  // 270369 and yields about 0.016. A state of zero would stay zero, so seeds must be non-zero.
  return (state_ & 0xFFFFFFu) / 16777216.0;
}

}  // namespace larkspin::skin
