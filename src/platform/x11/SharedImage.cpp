#include "platform/x11/SharedImage.h"

#include "platform/x11/XConnection.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>

namespace larkspin::x11 {

namespace {

constexpr int kHostByteOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;

}  // namespace

// The attached segment. Detached from the server and from this process when
// it goes; the segment id is removed at once after attaching, so the kernel
// frees it even if the process dies.
struct SharedImage::Segment {
  Display* display = nullptr;
  XShmSegmentInfo info{};
  bool attached = false;

  Segment() = default;
  Segment(const Segment&) = delete;
  Segment& operator=(const Segment&) = delete;
  ~Segment() {
    if (attached) {
      XShmDetach(display, &info);
      XSync(display, False);
    }
    if (info.shmaddr != nullptr && info.shmaddr != reinterpret_cast<char*>(-1)) shmdt(info.shmaddr);
  }

  [[nodiscard]] bool attach(Display* d, size_t bytes) {
    display = d;
    info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (info.shmid < 0) return false;
    info.shmaddr = static_cast<char*>(shmat(info.shmid, nullptr, 0));
    if (info.shmaddr == reinterpret_cast<char*>(-1)) {
      shmctl(info.shmid, IPC_RMID, nullptr);
      return false;
    }
    info.readOnly = True;
    const ErrorTrap trap(display);
    attached = XShmAttach(display, &info) != 0;
    attached = !trap.failed() && attached;
    shmctl(info.shmid, IPC_RMID, nullptr);
    return attached;
  }
};

std::unique_ptr<SharedImage> SharedImage::create(Display* display, Visual* visual, int depth, int32_t width,
                                                 int32_t height) {
  if (width <= 0 || height <= 0) return nullptr;
  const auto w = static_cast<unsigned>(width);
  const auto h = static_cast<unsigned>(height);
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::unique_ptr<SharedImage> result(new SharedImage());
  result->display_ = display;

  if (XShmQueryExtension(display) && ImageByteOrder(display) == kHostByteOrder) {
    auto segment = std::make_unique<Segment>();
    ImagePtr image(XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment->info,
                                   w, h));
    if (image && image->bits_per_pixel == 32 && image->bytes_per_line == width * 4 &&
        segment->attach(display, count * 4)) {
      image->data = segment->info.shmaddr;
      result->completionType_ = XShmGetEventBase(display) + ShmCompletion;
      result->pixels_ = {reinterpret_cast<uint32_t*>(segment->info.shmaddr), count};
      result->image_ = std::move(image);
      result->segment_ = std::move(segment);
      return result;
    }
  }

  result->memory_.assign(count, 0);
  ImagePtr image(XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                              reinterpret_cast<char*>(result->memory_.data()), w, h, 32, width * 4));
  if (!image || image->bits_per_pixel != 32) return nullptr;
  // The pixels are host-order uint32_t; Xlib converts if the server differs.
  image->byte_order = kHostByteOrder;
  result->image_ = std::move(image);
  result->pixels_ = result->memory_;
  return result;
}

SharedImage::~SharedImage() {
  // The image must go before the segment it points into.
  image_.reset();
  segment_.reset();
}

void SharedImage::put(Drawable drawable, GC gc, std::span<const PixelRect> parts) {
  const PixelRect whole{0, 0, image_->width, image_->height};
  // Only the last request asks for a notice: the server answers in order.
  // The event loop reads it with the next tick's events, so it costs no
  // wake-up of its own; the pixels never travel over the connection.
  const PixelRect* last = nullptr;
  for (const PixelRect& part : parts) {
    if (!intersection(part, whole).empty()) last = &part;
  }
  for (const PixelRect& part : parts) {
    const PixelRect r = intersection(part, whole);
    if (r.empty()) continue;
    const auto w = static_cast<unsigned>(r.width());
    const auto h = static_cast<unsigned>(r.height());
    if (segment_) {
      const bool notify = &part == last;
      if (notify) lastSerial_ = NextRequest(display_);
      XShmPutImage(display_, drawable, gc, image_.get(), r.left, r.top, r.left, r.top, w, h, notify ? True : False);
      reading_ = reading_ || notify;
    } else {
      XPutImage(display_, drawable, gc, image_.get(), r.left, r.top, r.left, r.top, w, h);
    }
  }
}

void SharedImage::put(Drawable drawable, GC gc) {
  const PixelRect whole{0, 0, image_->width, image_->height};
  put(drawable, gc, std::span(&whole, 1));
}

void SharedImage::onCompletion(const XEvent& event) {
  // A notice for an older put leaves the latest one outstanding.
  if (event.xany.serial >= lastSerial_) reading_ = false;
}

void SharedImage::waitUntilRead() {
  if (!reading_) return;
  XFlush(display_);
  const int type = completionType_;
  XEvent event{};
  while (reading_) {
    XIfEvent(
        display_, &event,
        [](Display*, XEvent* candidate, XPointer wanted) {
          return candidate->type == *reinterpret_cast<int*>(wanted) ? True : False;
        },
        reinterpret_cast<XPointer>(const_cast<int*>(&type)));
    onCompletion(event);
  }
}

}  // namespace larkspin::x11
