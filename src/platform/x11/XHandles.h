// Owners for X resources. Each holds the Display it was made on (not owned:
// the XConnection outlives every resource) and frees its resource when it
// goes. Move-only.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <utility>

namespace larkspin::x11 {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// Memory that Xlib allocated and wants back through XFree.
struct XFreeDeleter {
  void operator()(void* data) const {
    if (data != nullptr) XFree(data);
  }
};
template <typename T>
using XMemory = std::unique_ptr<T, XFreeDeleter>;

// An XID-named server resource with its free function.
template <typename Id, void (*Free)(Display*, Id)>
class XResource {
 public:
  XResource() = default;
  XResource(Display* display, Id id) : display_(display), id_(id) {}
  XResource(XResource&& other) noexcept
      : display_(std::exchange(other.display_, nullptr)), id_(std::exchange(other.id_, Id{})) {}
  XResource& operator=(XResource&& other) noexcept {
    if (this != &other) {
      reset();
      display_ = std::exchange(other.display_, nullptr);
      id_ = std::exchange(other.id_, Id{});
    }
    return *this;
  }
  XResource(const XResource&) = delete;
  XResource& operator=(const XResource&) = delete;
  ~XResource() { reset(); }

  [[nodiscard]] Id get() const { return id_; }
  [[nodiscard]] explicit operator bool() const { return id_ != Id{}; }
  void reset() {
    if (display_ != nullptr && id_ != Id{}) Free(display_, id_);
    id_ = Id{};
  }
  // Gives up ownership without freeing (the server already destroyed it).
  void forget() { id_ = Id{}; }

 private:
  Display* display_ = nullptr;
  Id id_{};
};

namespace detail {
inline void destroyWindow(Display* d, Window w) { XDestroyWindow(d, w); }
inline void freePixmap(Display* d, Pixmap p) { XFreePixmap(d, p); }
inline void freeCursor(Display* d, Cursor c) { XFreeCursor(d, c); }
inline void freeColormap(Display* d, Colormap c) { XFreeColormap(d, c); }
inline void freeGc(Display* d, GC gc) { XFreeGC(d, gc); }
}  // namespace detail

using WindowHandle = XResource<Window, detail::destroyWindow>;
using PixmapHandle = XResource<Pixmap, detail::freePixmap>;
using CursorHandle = XResource<Cursor, detail::freeCursor>;
using ColormapHandle = XResource<Colormap, detail::freeColormap>;
using GcHandle = XResource<GC, detail::freeGc>;

// An XImage whose pixel memory belongs to someone else (a vector or a
// shared-memory segment): the memory is detached before Xlib frees the image.
struct BorrowedImageDeleter {
  void operator()(XImage* image) const {
    if (image == nullptr) return;
    image->data = nullptr;
    XDestroyImage(image);
  }
};
using ImagePtr = std::unique_ptr<XImage, BorrowedImageDeleter>;

}  // namespace larkspin::x11
