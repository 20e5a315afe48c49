// A client-side XImage with memory of our own: a System V shared-memory
// segment the server reads directly (MIT-SHM), or ordinary memory sent over
// the connection. Shared memory is used only when the extension is there,
// the server sees the segment (it is on this machine) and its byte order is
// ours; anything else quietly takes the ordinary path.
#pragma once

#include "gfx/PixelRect.h"
#include "platform/x11/XHandles.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace larkspin::x11 {

class SharedImage {
 public:
  // A width x height image of 32 bits per pixel for `visual` at `depth`.
  // Null when Xlib cannot lay such an image out with 32-bit pixels.
  [[nodiscard]] static std::unique_ptr<SharedImage> create(Display* display, Visual* visual, int depth,
                                                           int32_t width, int32_t height);
  SharedImage(const SharedImage&) = delete;
  SharedImage& operator=(const SharedImage&) = delete;
  ~SharedImage();

  [[nodiscard]] std::span<uint32_t> pixels() { return pixels_; }
  [[nodiscard]] bool shared() const { return segment_ != nullptr; }

  // Copies the whole image into `drawable` at (0, 0). With shared memory the
  // server reads the segment later: call waitUntilRead() before writing
  // into pixels() again.
  void put(Drawable drawable, GC gc);
  // The same for parts of the image only, each at its own place.
  void put(Drawable drawable, GC gc, std::span<const PixelRect> parts);

  // The server's notice that it has read the segment (an event of type
  // completionEventType(), which the event loop hands here).
  [[nodiscard]] int completionEventType() const { return completionType_; }
  void onCompletion(const XEvent& event);
  // Blocks until the server has read everything put so far; at once when
  // it has (the usual case: its notice came during the last 10 ms).
  void waitUntilRead();

 private:
  struct Segment;
  SharedImage() = default;

  Display* display_ = nullptr;
  int completionType_ = -1;
  unsigned long lastSerial_ = 0;    // of the last put's final request
  bool reading_ = false;            // the server may still be reading the segment
  std::unique_ptr<Segment> segment_;
  std::vector<uint32_t> memory_;
  ImagePtr image_;
  std::span<uint32_t> pixels_;
};

}  // namespace larkspin::x11
