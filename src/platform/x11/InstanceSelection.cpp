#include "platform/x11/InstanceSelection.h"

#include <unistd.h>

#include <string>

namespace larkspin::x11 {

namespace {

// Selections belong to the display; the user's id in the name keeps two
// users who share one display apart.
[[nodiscard]] std::string selectionName() { return "_LARKSPIN_PLAYER_U" + std::to_string(getuid()); }

// A folder path is far shorter; the property is read whole up to this.
constexpr long kMostDiskWords = 16384;

}  // namespace

InstanceSelection::InstanceSelection(const XConnection& connection) : connection_(connection) {
  Display* display = connection_.display();
  selection_ = XInternAtom(display, selectionName().c_str(), False);
  frontRequest_ = XInternAtom(display, "_LARKSPIN_TO_FRONT", False);
  leaveRequest_ = XInternAtom(display, "_LARKSPIN_LEAVE", False);
  diskProperty_ = XInternAtom(display, "_LARKSPIN_DISK", False);
}

bool InstanceSelection::handOff(std::string_view disk) {
  Display* display = connection_.display();
  XGrabServer(display);
  const Window owner = XGetSelectionOwner(display, selection_);
  if (owner != None && ownerPlays(owner, disk)) {
    send(owner, frontRequest_);
    XUngrabServer(display);
    XFlush(display);
    return true;
  }
  if (owner != None) send(owner, leaveRequest_);
  claim(disk);
  XUngrabServer(display);
  XFlush(display);
  return false;
}

void InstanceSelection::send(Window owner, Atom request) const {
  Display* display = connection_.display();
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = owner;
  event.xclient.message_type = request;
  event.xclient.format = 32;
  // A player that vanished in between has nothing left to raise or end.
  const ErrorTrap trap(display);
  XSendEvent(display, owner, False, NoEventMask, &event);
  XSync(display, False);
  (void)trap.failed();
}

bool InstanceSelection::ownerPlays(Window owner, std::string_view disk) const {
  Display* display = connection_.display();
  const ErrorTrap trap(display);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* raw = nullptr;
  const int status = XGetWindowProperty(display, owner, diskProperty_, 0, kMostDiskWords, False,
                                        connection_.atoms().utf8String, &type, &format, &count, &after, &raw);
  const XMemory<unsigned char> data(raw);
  // A player from before disks were told apart names none: it is taken to
  // play this one, and comes to the front as it always did.
  if (status != Success || trap.failed() || type == None) return true;
  if (format != 8 || !data) return false;
  return std::string_view(reinterpret_cast<const char*>(data.get()), count) == disk;
}

void InstanceSelection::claim(std::string_view disk) {
  Display* display = connection_.display();
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  window_ = WindowHandle(display, XCreateWindow(display, connection_.root(), -1, -1, 1, 1, 0, 0, InputOnly,
                                                CopyFromParent, CWOverrideRedirect, &attributes));
  if (!window_) return;
  XChangeProperty(display, window_.get(), diskProperty_, connection_.atoms().utf8String, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(disk.data()), static_cast<int>(disk.size()));
  XSetSelectionOwner(display, selection_, window_.get(), CurrentTime);
}

bool InstanceSelection::isFrontRequest(const XEvent& event) const {
  return window_ && event.type == ClientMessage && event.xclient.window == window_.get() &&
         event.xclient.message_type == frontRequest_;
}

bool InstanceSelection::isLeaveRequest(const XEvent& event) const {
  return window_ && event.type == ClientMessage && event.xclient.window == window_.get() &&
         event.xclient.message_type == leaveRequest_;
}

}  // namespace larkspin::x11
