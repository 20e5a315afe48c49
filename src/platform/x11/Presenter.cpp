#include "platform/x11/Presenter.h"

#include "gfx/RectCoalescing.h"

namespace larkspin::x11 {

namespace {

// Pixels worth one request to the server: below this, two parts of a frame
// travel as their bounding box. The right figure depends on who pays for the
// extra pixels (measured on Xvfb with a reactive cover, server and compositor
// CPU together):
// - A shaped window's server clips every put by the shape, whose bands
//   around a round cover are one row high, so an 8 x 8 tile becomes eight
//   blits of eight pixels; a few large boxes cost it fewer, longer rows.
// - A window with an alpha channel is repainted by the compositor from what
//   it is told changed, so there every extra pixel is paid twice; a few dozen
//   scattered tiles merge into a handful of rectangles and no further.
constexpr int64_t kPixelsPerRequestShaped = 16384;
constexpr int64_t kPixelsPerRequestComposited = 1024;

[[nodiscard]] bool usualTrueColour(const Visual* visual, int depth) {
  return visual != nullptr && (depth == 24 || depth == 32) && visual->red_mask == 0xFF0000 &&
         visual->green_mask == 0x00FF00 && visual->blue_mask == 0x0000FF;
}

}  // namespace

std::unique_ptr<Presenter> Presenter::create(Display* display, Window window, Visual* visual, int depth,
                                             int32_t width, int32_t height) {
  if (!usualTrueColour(visual, depth) || width <= 0 || height <= 0) return nullptr;
  auto image = SharedImage::create(display, visual, depth, width, height);
  if (!image) return nullptr;
  XGCValues values{};
  values.graphics_exposures = False;
  GcHandle gc(display, XCreateGC(display, window, GCGraphicsExposures, &values));
  if (!gc) return nullptr;
  const int64_t allowance = depth == 32 ? kPixelsPerRequestComposited : kPixelsPerRequestShaped;
  return std::unique_ptr<Presenter>(
      new Presenter(display, window, std::move(image), std::move(gc), width, height, allowance));
}

Presenter::Presenter(Display* display, Window window, std::unique_ptr<SharedImage> image, GcHandle gc,
                     int32_t width, int32_t height, int64_t pixelsPerRequest)
    : display_(display),
      window_(window),
      image_(std::move(image)),
      gc_(std::move(gc)),
      width_(width),
      height_(height),
      pixelsPerRequest_(pixelsPerRequest) {}

void Presenter::flush() {
  image_->put(window_, gc_.get());
  XFlush(display_);
}

bool Presenter::flush(std::span<const PixelRect> parts) {
  // The list's buffer is kept, so a frame allocates nothing.
  parts_.assign(parts.begin(), parts.end());
  coalesceRects(parts_, pixelsPerRequest_);
  if (parts_.empty()) return false;
  image_->put(window_, gc_.get(), parts_);
  XFlush(display_);
  return true;
}

void Presenter::repaint(int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) return;
  const PixelRect part{x, y, x + width, y + height};
  image_->put(window_, gc_.get(), std::span(&part, 1));
  XFlush(display_);
}

}  // namespace larkspin::x11
