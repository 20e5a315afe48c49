/* larkspin-bare-floor [PIXELS [RECTANGLES]]: the present floor again, with
 * none of the player's code in it: plain Xlib and MIT-SHM, an absolute
 * 10 ms clock, PIXELS changed pixels (default 10,000) put in RECTANGLES
 * XShmPutImage requests (default 10) and one flush a frame. If the
 * player's own floor costs more than this, the waste is in our code, not
 * in X. Runs until it is killed.
 */
#define _POSIX_C_SOURCE 200809L

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

enum { kWidth = 430, kHeight = 248, kTickNs = 10 * 1000 * 1000 };

static int clampInt(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

static void addNs(struct timespec* t, long ns) {
  t->tv_nsec += ns;
  while (t->tv_nsec >= 1000000000L) {
    t->tv_nsec -= 1000000000L;
    t->tv_sec += 1;
  }
}

int main(int argc, char** argv) {
  const int pixels = argc > 1 ? atoi(argv[1]) : 10000;
  const int count = clampInt(argc > 2 ? atoi(argv[2]) : 10, 1, kHeight);
  Display* d = XOpenDisplay(NULL);
  if (d == NULL || !XShmQueryExtension(d)) {
    fputs("larkspin-bare-floor: no display with shared-memory images\n", stderr);
    return 1;
  }
  const int screen = DefaultScreen(d);
  const Window window = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, kWidth, kHeight, 0, 0, 0);
  XSelectInput(d, window, ExposureMask);
  XMapWindow(d, window);

  XShmSegmentInfo segment = {0};
  XImage* image = XShmCreateImage(d, DefaultVisual(d, screen), (unsigned)DefaultDepth(d, screen), ZPixmap, NULL,
                                  &segment, kWidth, kHeight);
  if (image == NULL || image->bits_per_pixel != 32) return 1;
  segment.shmid = shmget(IPC_PRIVATE, (size_t)image->bytes_per_line * kHeight, IPC_CREAT | 0600);
  if (segment.shmid < 0) return 1;
  segment.shmaddr = image->data = shmat(segment.shmid, NULL, 0);
  segment.readOnly = True;
  if (!XShmAttach(d, &segment)) return 1;
  XSync(d, False);
  shmctl(segment.shmid, IPC_RMID, NULL);
  const GC gc = XCreateGC(d, window, 0, NULL);

  /* Bands of whole rows, one per request, as the player's floor lays them out. */
  const int spacing = kHeight / count > 1 ? kHeight / count : 1;
  const int perBand = pixels / count;
  const int bandHeight = clampInt((perBand + kWidth - 1) / kWidth, 1, spacing);
  const int bandWidth = clampInt(perBand / bandHeight, 1, kWidth);
  uint32_t* frame = (uint32_t*)(void*)image->data;
  const int stride = image->bytes_per_line / 4;

  struct timespec next;
  clock_gettime(CLOCK_MONOTONIC, &next);
  for (uint32_t tick = 0;; ++tick) {
    addNs(&next, kTickNs);
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, NULL);
    while (XPending(d) > 0) {
      XEvent event;
      XNextEvent(d, &event);
    }
    if (pixels <= 0) continue;
    for (int band = 0; band < count; ++band) {
      const int top = band * spacing;
      for (int y = top; y < top + bandHeight; ++y) {
        for (int x = 0; x < bandWidth; ++x) frame[y * stride + x] = (tick + (uint32_t)(x + y)) * 0x9E3779B1u;
      }
      XShmPutImage(d, window, gc, image, 0, top, 0, top, (unsigned)bandWidth, (unsigned)bandHeight, False);
    }
    /* A round trip a frame, so the next frame's pixels are not written
     * while the server still reads the last ones. */
    XSync(d, False);
  }
}
