// One player per user and display: an X selection named for the user, owned
// by a small window of the player that runs. A later start finds the owner,
// asks it to come to the front with a client message and ends.
#pragma once

#include "platform/x11/XConnection.h"

namespace larkspin::x11 {

class InstanceSelection {
 public:
  explicit InstanceSelection(const XConnection& connection);
  InstanceSelection(const InstanceSelection&) = delete;
  InstanceSelection& operator=(const InstanceSelection&) = delete;
  ~InstanceSelection() = default;

  // When another player owns the selection: sends it the request to come to
  // the front and returns true. Otherwise takes the selection for this
  // process and returns false. The look and the claim are one step (under a
  // server grab), so two players started together cannot both claim it.
  [[nodiscard]] bool handOff();

  // Whether the event is a later start's request to come to the front.
  [[nodiscard]] bool isFrontRequest(const XEvent& event) const;

 private:
  const XConnection& connection_;
  Atom selection_ = 0;
  Atom frontRequest_ = 0;
  WindowHandle window_;  // the owner, while this process holds the selection
};

}  // namespace larkspin::x11
