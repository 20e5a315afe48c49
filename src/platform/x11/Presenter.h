// Puts pictures into the window. A frame is written into a client-side
// buffer of the window's size (a shared-memory segment when the server offers
// MIT-SHM on this machine, else ordinary memory) and the changed parts are
// put straight into the window. The buffer always holds the frame on screen,
// so exposures are repaired from it without asking the core for a frame,
// and the server copies each pixel once.
//
// Pixel layout of the buffer: one uint32_t per pixel, 0xAARRGGBB, rows
// top-down without gaps; for a 24-bit window the top byte is padding.
#pragma once

#include "platform/x11/SharedImage.h"
#include "platform/x11/XHandles.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace larkspin::x11 {

class Presenter {
 public:
  // Null when the visual is not a 24- or 32-bit true-colour one with the
  // usual masks, or no image of that size can be made.
  [[nodiscard]] static std::unique_ptr<Presenter> create(Display* display, Window window, Visual* visual,
                                                         int depth, int32_t width, int32_t height);

  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;
  ~Presenter() = default;

  // The frame buffer to fill before flush(): width() * height() pixels.
  // Waits, if need be, until the server has read the last frame from it.
  [[nodiscard]] std::span<uint32_t> buffer() {
    image_->waitUntilRead();
    return image_->pixels();
  }
  // The shared-memory notices of the buffer, from the event loop.
  [[nodiscard]] bool handles(const XEvent& event) const { return event.type == image_->completionEventType(); }
  void onCompletion(const XEvent& event) { image_->onCompletion(event); }
  [[nodiscard]] int32_t width() const { return width_; }
  [[nodiscard]] int32_t height() const { return height_; }
  [[nodiscard]] bool sharedMemory() const { return image_->shared(); }

  // Uploads the buffer and shows it in the window.
  void flush();
  // The same for the given parts of the buffer only (sent as fewer, larger
  // rectangles where that costs the server less). False when no part lies
  // in the window: then nothing was sent, nor flushed.
  bool flush(std::span<const PixelRect> parts);

  // Repaints a part of the window from the last frame (on Expose).
  void repaint(int x, int y, int width, int height);

 private:
  Presenter(Display* display, Window window, std::unique_ptr<SharedImage> image, GcHandle gc, int32_t width,
            int32_t height, int64_t pixelsPerRequest);

  Display* display_;
  Window window_;
  std::unique_ptr<SharedImage> image_;
  GcHandle gc_;
  std::vector<PixelRect> parts_;  // the parts of the frame being flushed
  int32_t width_ = 0;
  int32_t height_ = 0;
  int64_t pixelsPerRequest_;  // the merge allowance of flush(parts)
};

}  // namespace larkspin::x11
