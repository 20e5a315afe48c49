// larkspin-startup-watch PROGRAM [ARGUMENT...]: starts PROGRAM and prints the
// milliseconds until its first window is mapped on the display, then ends
// it with SIGTERM. The root window's structure events are selected before
// the program starts, so the time is the X server's own news of the map,
// not a poll. scripts/bench-startup.sh runs it over folders of music.
#include <X11/Xlib.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <vector>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: larkspin-startup-watch PROGRAM [ARGUMENT...]\n", stderr);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fputs("larkspin-startup-watch: no display\n", stderr);
    return 1;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  using Clock = std::chrono::steady_clock;
  const Clock::time_point started = Clock::now();
  pid_t child = 0;
  if (posix_spawn(&child, argv[1], nullptr, nullptr, argv + 1, environ) != 0) {
    std::fprintf(stderr, "larkspin-startup-watch: cannot start %s\n", argv[1]);
    return 1;
  }
  int status = 1;
  const Clock::time_point deadline = started + std::chrono::seconds(30);
  while (Clock::now() < deadline) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != MapNotify || event.xmap.override_redirect) continue;
      const auto elapsed = std::chrono::duration<double, std::milli>(Clock::now() - started);
      std::printf("%.1f\n", elapsed.count());
      status = 0;
      break;
    }
    if (status == 0) break;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    (void)poll(&fd, 1, 100);
    if (waitpid(child, nullptr, WNOHANG) == child) {
      std::fputs("larkspin-startup-watch: the program ended before it showed a window\n", stderr);
      XCloseDisplay(display);
      return 1;
    }
  }
  if (status != 0) std::fputs("larkspin-startup-watch: no window within 30 s\n", stderr);
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  XCloseDisplay(display);
  return status;
}
