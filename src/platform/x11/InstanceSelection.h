// One player per disk: an X selection named for the user, owned by a small
// window of the player that runs, which carries the folder of the disk it
// plays in a property. A later start reads it: on the same disk it asks the
// owner to come to the front and ends; on another disk it asks the owner to
// fade out and end, and takes the selection over, so later starts find the
// new player.
#pragma once

#include "platform/x11/XConnection.h"

#include <string_view>

namespace larkspin::x11 {

class InstanceSelection {
 public:
  explicit InstanceSelection(const XConnection& connection);
  InstanceSelection(const InstanceSelection&) = delete;
  InstanceSelection& operator=(const InstanceSelection&) = delete;
  ~InstanceSelection() = default;

  // When another player owns the selection and plays `disk`: sends it the
  // request to come to the front and returns true. Otherwise (no owner, or
  // one playing another disk, which is asked to end) takes the selection
  // for this process and `disk`, and returns false. The look and the claim
  // are one step (under a server grab), so two players started together
  // cannot both claim it.
  [[nodiscard]] bool handOff(std::string_view disk);

  // Whether the event is a later start's request to come to the front.
  [[nodiscard]] bool isFrontRequest(const XEvent& event) const;
  // Whether the event is a later start's request to end: it plays another
  // disk.
  [[nodiscard]] bool isLeaveRequest(const XEvent& event) const;

 private:
  void send(Window owner, Atom request) const;
  [[nodiscard]] bool ownerPlays(Window owner, std::string_view disk) const;
  void claim(std::string_view disk);

  const XConnection& connection_;
  Atom selection_ = 0;
  Atom frontRequest_ = 0;
  Atom leaveRequest_ = 0;
  Atom diskProperty_ = 0;
  WindowHandle window_;  // the owner, while this process holds the selection
};

}  // namespace larkspin::x11
