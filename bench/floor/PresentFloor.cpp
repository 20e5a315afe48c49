// larkspin-present-floor [PIXELS [RECTANGLES]]: the least any X client pays
// to show a changing picture 100 times a second, for scripts/bench-cpu.sh.
// It opens a window of the cover's size, and on every 10 ms tick reads the
// connection, changes PIXELS pixels (default 10,000, what a lively module
// changes on the cover) and puts them in RECTANGLES requests (default 10)
// through the player's own shared image. No composition, no sound: with
// PIXELS 0 it only wakes and reads. Runs until it is killed.
#include "platform/Platform.h"
#include "platform/TickSchedule.h"
#include "platform/x11/SharedImage.h"
#include "platform/x11/XHandles.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using namespace larkspin;

constexpr int kWidth = 430;
constexpr int kHeight = 248;

// Bands of whole rows, one per request, that hold about `pixels` together.
std::vector<PixelRect> bands(int pixels, int count) {
  std::vector<PixelRect> out;
  if (pixels <= 0) return out;
  const int spacing = std::max(1, kHeight / count);
  const int perBand = pixels / count;
  const int height = std::clamp((perBand + kWidth - 1) / kWidth, 1, spacing);
  const int width = std::clamp(perBand / height, 1, kWidth);
  for (int i = 0; i < count; ++i) out.push_back({0, i * spacing, width, i * spacing + height});
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const int pixels = argc > 1 ? std::atoi(argv[1]) : 10'000;
  const int count = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, kHeight) : 10;
  const x11::DisplayPtr display(XOpenDisplay(nullptr));
  if (!display) {
    std::fputs("larkspin-present-floor: no display\n", stderr);
    return 1;
  }
  Display* d = display.get();
  const int screen = DefaultScreen(d);
  const x11::WindowHandle window(d, XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, kWidth, kHeight, 0, 0, 0));
  XSelectInput(d, window.get(), ExposureMask | PointerMotionMask | ButtonPressMask | KeyPressMask);
  XMapWindow(d, window.get());
  const auto image = x11::SharedImage::create(d, DefaultVisual(d, screen), DefaultDepth(d, screen), kWidth, kHeight);
  if (!image || !image->shared()) {
    std::fputs("larkspin-present-floor: no shared-memory images on this display\n", stderr);
    return 1;
  }
  const x11::GcHandle gc(d, XCreateGC(d, window.get(), 0, nullptr));
  const std::vector<PixelRect> parts = bands(pixels, count);

  // The player's own frame clock, so the floor keeps time as it does.
  TickSchedule schedule(TickSchedule::Clock::now(), kTickPeriod);
  for (uint32_t tick = 0;; ++tick) {
    std::this_thread::sleep_until(schedule.deadline());
    schedule.advance(TickSchedule::Clock::now());
    XEventsQueued(d, QueuedAfterReading);
    while (XEventsQueued(d, QueuedAlready) > 0) {
      XEvent event;
      XNextEvent(d, &event);
      if (event.type == image->completionEventType()) image->onCompletion(event);
    }
    if (parts.empty()) continue;
    image->waitUntilRead();
    const std::span<uint32_t> frame = image->pixels();
    for (const PixelRect& part : parts) {
      for (int y = part.top; y < part.bottom; ++y) {
        for (int x = part.left; x < part.right; ++x)
          frame[static_cast<size_t>(y * kWidth + x)] = (tick + static_cast<uint32_t>(x + y)) * 0x9E3779B1u;
      }
    }
    image->put(window.get(), gc.get(), parts);
    XFlush(d);
  }
}
