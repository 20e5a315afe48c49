#include "platform/x11/InstanceSelection.h"

#include <unistd.h>

#include <string>

namespace larkspin::x11 {

namespace {

// Selections belong to the display; the user's id in the name keeps two
// users who share one display apart.
[[nodiscard]] std::string selectionName() { return "_LARKSPIN_PLAYER_U" + std::to_string(getuid()); }

}  // namespace

InstanceSelection::InstanceSelection(const XConnection& connection) : connection_(connection) {
  Display* display = connection_.display();
  selection_ = XInternAtom(display, selectionName().c_str(), False);
  frontRequest_ = XInternAtom(display, "_LARKSPIN_TO_FRONT", False);
}

bool InstanceSelection::handOff() {
  Display* display = connection_.display();
  XGrabServer(display);
  const Window owner = XGetSelectionOwner(display, selection_);
  if (owner != None) {
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = owner;
    request.xclient.message_type = frontRequest_;
    request.xclient.format = 32;
    const ErrorTrap trap(display);
    XSendEvent(display, owner, False, NoEventMask, &request);
    XUngrabServer(display);
    // A player that vanished in between has nothing left to raise.
    (void)trap.failed();
    return true;
  }
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  window_ = WindowHandle(display, XCreateWindow(display, connection_.root(), -1, -1, 1, 1, 0, 0, InputOnly,
                                                CopyFromParent, CWOverrideRedirect, &attributes));
  if (window_) XSetSelectionOwner(display, selection_, window_.get(), CurrentTime);
  XUngrabServer(display);
  XFlush(display);
  return false;
}

bool InstanceSelection::isFrontRequest(const XEvent& event) const {
  return window_ && event.type == ClientMessage && event.xclient.window == window_.get() &&
         event.xclient.message_type == frontRequest_;
}

}  // namespace larkspin::x11
