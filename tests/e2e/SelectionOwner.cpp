// x11_selection_owner NAME: whether a client owns the selection NAME on
// $DISPLAY. Exit 0 and the owner's window id on stdout when one does, 1 when
// none does, 2 without a display. The end-to-end scripts ask it for
// _NET_WM_CM_S0 before they start a player that is to find a compositor:
// the compositor's window shows up before it takes the selection.
#include <X11/Xlib.h>

#include <cstdio>
#include <memory>

namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: x11_selection_owner NAME\n");
    return 2;
  }
  const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) {
    std::fprintf(stderr, "x11_selection_owner: no display\n");
    return 2;
  }
  const Atom selection = XInternAtom(display.get(), argv[1], False);
  const Window owner = XGetSelectionOwner(display.get(), selection);
  if (owner == 0) return 1;
  std::printf("0x%lx\n", owner);
  return 0;
}
