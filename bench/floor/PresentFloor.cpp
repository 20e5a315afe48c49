// larkspin-present-floor [PIXELS [RECTANGLES]]: the least any X client pays
// to show a changing picture 100 times a second, for scripts/bench-cpu.sh.
// It opens a window of the cover's size, and on every 10 ms tick reads the
// connection, changes PIXELS pixels (default 10,000, what a lively module
// changes on the cover) and puts them in RECTANGLES shared-memory requests
// (default 10), the last one asking for the completion notice. No
// composition, no sound: with PIXELS 0 it only wakes and reads. Runs until
// it is killed.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kWidth = 430;
constexpr int kHeight = 248;
constexpr long kTickNanoseconds = 10'000'000;

struct DisplayClose {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayClose>;

// A shared-memory image of the window's size, attached to the server.
class SharedFrame {
 public:
  SharedFrame(Display* display, Visual* visual, int depth) : display_(display) {
    image_ = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &info_, kWidth, kHeight);
    if (image_ == nullptr) return;
    info_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image_->bytes_per_line) * kHeight, IPC_CREAT | 0600);
    if (info_.shmid < 0) return;
    info_.shmaddr = image_->data = static_cast<char*>(shmat(info_.shmid, nullptr, 0));
    info_.readOnly = True;
    attached_ = info_.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display, &info_) != 0;
    XSync(display, False);
    shmctl(info_.shmid, IPC_RMID, nullptr);
  }
  ~SharedFrame() {
    if (attached_) XShmDetach(display_, &info_);
    if (image_ != nullptr) {
      image_->data = nullptr;
      XDestroyImage(image_);
    }
    if (info_.shmaddr != nullptr && info_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(info_.shmaddr);
  }
  SharedFrame(const SharedFrame&) = delete;
  SharedFrame& operator=(const SharedFrame&) = delete;

  [[nodiscard]] bool ok() const { return attached_ && image_->bits_per_pixel == 32; }
  [[nodiscard]] XImage* image() const { return image_; }
  [[nodiscard]] uint32_t* row(int y) const {
    return reinterpret_cast<uint32_t*>(image_->data + static_cast<ptrdiff_t>(y) * image_->bytes_per_line);
  }

 private:
  Display* display_;
  XShmSegmentInfo info_{};
  XImage* image_ = nullptr;
  bool attached_ = false;
};

void advance(timespec& when) {
  when.tv_nsec += kTickNanoseconds;
  if (when.tv_nsec >= 1'000'000'000) {
    when.tv_nsec -= 1'000'000'000;
    ++when.tv_sec;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int pixels = argc > 1 ? std::atoi(argv[1]) : 10'000;
  const int rectangles = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, kHeight) : 10;
  const DisplayHandle display(XOpenDisplay(nullptr));
  if (!display) {
    std::fputs("larkspin-present-floor: no display\n", stderr);
    return 1;
  }
  Display* d = display.get();
  const int screen = DefaultScreen(d);
  const Window window = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, kWidth, kHeight, 0, 0, 0);
  XSelectInput(d, window, ExposureMask | PointerMotionMask | ButtonPressMask | KeyPressMask);
  XMapWindow(d, window);
  const SharedFrame frame(d, DefaultVisual(d, screen), DefaultDepth(d, screen));
  if (!frame.ok()) {
    std::fputs("larkspin-present-floor: no shared-memory images on this display\n", stderr);
    return 1;
  }
  const GC gc = XCreateGC(d, window, 0, nullptr);
  // Each request covers a band of whole rows, as wide as the window allows.
  const int perRectangle = pixels / rectangles;
  const int height = std::clamp((perRectangle + kWidth - 1) / kWidth, 1, std::max(1, kHeight / rectangles));
  const int width = std::clamp(perRectangle / height, 1, kWidth);

  timespec next{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  for (uint32_t tick = 0;; ++tick) {
    advance(next);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) != 0) {
    }
    XEventsQueued(d, QueuedAfterReading);
    while (XEventsQueued(d, QueuedAlready) > 0) {
      XEvent event;
      XNextEvent(d, &event);
    }
    if (pixels <= 0) continue;
    for (int r = 0; r < rectangles; ++r) {
      const int top = r * (kHeight / rectangles);
      for (int y = top; y < top + height; ++y) {
        uint32_t* row = frame.row(y);
        for (int x = 0; x < width; ++x) row[x] = (tick + static_cast<uint32_t>(x + y)) * 0x9E3779B1u;
      }
      XShmPutImage(d, window, gc, frame.image(), 0, top, 0, top, static_cast<unsigned>(width),
                   static_cast<unsigned>(height), r == rectangles - 1 ? True : False);
    }
    XFlush(d);
  }
}
