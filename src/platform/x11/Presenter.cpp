#include "platform/x11/Presenter.h"

namespace larkspin::x11 {

namespace {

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
  PixmapHandle pixmap(display, XCreatePixmap(display, window, static_cast<unsigned>(width),
                                             static_cast<unsigned>(height), static_cast<unsigned>(depth)));
  XGCValues values{};
  values.graphics_exposures = False;
  values.foreground = 0;
  GcHandle gc(display, XCreateGC(display, pixmap.get(), GCGraphicsExposures | GCForeground, &values));
  if (!pixmap || !gc) return nullptr;
  // Until the first frame the window shows nothing: transparent on a 32-bit
  // window, black on a 24-bit one.
  XFillRectangle(display, pixmap.get(), gc.get(), 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
  return std::unique_ptr<Presenter>(
      new Presenter(display, window, std::move(image), std::move(pixmap), std::move(gc), width, height));
}

Presenter::Presenter(Display* display, Window window, std::unique_ptr<SharedImage> image, PixmapHandle pixmap,
                     GcHandle gc, int32_t width, int32_t height)
    : display_(display),
      window_(window),
      image_(std::move(image)),
      pixmap_(std::move(pixmap)),
      gc_(std::move(gc)),
      width_(width),
      height_(height) {}

void Presenter::flush() {
  image_->put(pixmap_.get(), gc_.get());
  repaint(0, 0, width_, height_);
}

void Presenter::flush(std::span<const PixelRect> parts) {
  image_->put(pixmap_.get(), gc_.get(), parts);
  for (const PixelRect& part : parts) {
    if (part.empty()) continue;
    XCopyArea(display_, pixmap_.get(), window_, gc_.get(), part.left, part.top, static_cast<unsigned>(part.width()),
              static_cast<unsigned>(part.height()), part.left, part.top);
  }
  XFlush(display_);
}

void Presenter::repaint(int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) return;
  XCopyArea(display_, pixmap_.get(), window_, gc_.get(), x, y, static_cast<unsigned>(width),
            static_cast<unsigned>(height), x, y);
  XFlush(display_);
}

}  // namespace larkspin::x11
