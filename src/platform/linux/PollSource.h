// A descriptor that the Linux event loop waits on beside the display, so a
// service such as the session bus runs on the GUI thread with no thread of
// its own; and the loop's side of it. GUI thread only.
#pragma once

namespace larkspin {

class PollSource {
 public:
  // What to wait for on this pass: a descriptor (-1 for none now) and the
  // poll(2) events wanted on it.
  struct Request {
    int descriptor = -1;
    short events = 0;
  };

  PollSource() = default;
  PollSource(const PollSource&) = delete;
  PollSource& operator=(const PollSource&) = delete;
  virtual ~PollSource() = default;

  [[nodiscard]] virtual Request pollRequest() = 0;
  // Called on every pass of the loop after its wait, whether the descriptor
  // became ready or not: at least once per frame tick (once a second while
  // a hidden player's ticks rest), so a source's own time-outs are met.
  // `descriptorReady` says whether the wait saw the descriptor ready, so a
  // pass with nothing to read need not try. Must not block.
  virtual void dispatch(bool descriptorReady) = 0;
};

// The event loop that takes PollSources.
class PollLoop {
 public:
  // The source is waited on and dispatched until removed; it must be
  // removed before it is destroyed. A source may remove itself (or add
  // another) from its own dispatch.
  virtual void addPollSource(PollSource& source) = 0;
  virtual void removePollSource(PollSource& source) = 0;

 protected:
  PollLoop() = default;
  ~PollLoop() = default;
};

}  // namespace larkspin
