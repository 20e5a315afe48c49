// The event loop of the X11 backend and the translation of X events into
// the core's window messages.
#include "platform/TickSchedule.h"
#include "platform/x11/KeyMap.h"
#include "platform/x11/X11Platform.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <vector>

namespace larkspin::x11 {

namespace {

using Clock = std::chrono::steady_clock;

[[nodiscard]] uintptr_t mouseKeys(unsigned int state) {
  uintptr_t keys = 0;
  if ((state & Button1Mask) != 0) keys |= MouseKey::Left;
  if ((state & Button2Mask) != 0) keys |= MouseKey::Middle;
  if ((state & Button3Mask) != 0) keys |= MouseKey::Right;
  if ((state & ShiftMask) != 0) keys |= MouseKey::Shift;
  if ((state & ControlMask) != 0) keys |= MouseKey::Control;
  return keys;
}

[[nodiscard]] uintptr_t buttonKey(unsigned int button) {
  switch (button) {
    case Button1: return MouseKey::Left;
    case Button2: return MouseKey::Middle;
    case Button3: return MouseKey::Right;
    default: return 0;
  }
}

[[nodiscard]] bool latinLetter(KeySym keysym) {
  return (keysym >= XK_a && keysym <= XK_z) || (keysym >= XK_A && keysym <= XK_Z);
}

[[nodiscard]] bool keypadDigit(KeySym keysym) {
  return (keysym >= XK_KP_0 && keysym <= XK_KP_9) || keysym == XK_KP_Decimal;
}

// The loop's own descriptors, before the poll sources': posted work,
// signals, and the connection while the ticks rest.
constexpr size_t kFixedDescriptors = 3;

// While the ticks rest the loop still passes this often, so that the poll
// sources' own time-outs are met (within a second then, not a tick).
constexpr std::chrono::seconds kRestingBackstop{1};

[[nodiscard]] timespec toTimespec(Clock::duration duration) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count();
  return {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

}  // namespace

void X11Platform::runUntilWindowGone() {
  if (!windowExists()) return;
  TickSchedule schedule(Clock::now(), kTickPeriod);
  while (windowExists()) {
    const bool resting = ticksResting_;
    const bool signalled = resting ? waitForWork(kRestingBackstop, true)
                                   : waitForWork(schedule.remaining(Clock::now()), false);
    // Anything at all may change what a tick does: what woke the loop, and
    // what a pass finds without having been woken for it (events that came
    // with the connection's read, messages a source had already taken in).
    // So every pass ends a rest; a pass that found nothing costs one tick,
    // whose frame rests again, a second.
    if (resting) ticksResting_ = false;
    const Clock::time_point now = Clock::now();
    const bool tickDue = !resting && schedule.due(now);
    // The connection is read once a tick, just before the frame: what the
    // server sent meanwhile (input, the notice that the last frame was read)
    // could change nothing on screen before then anyway, and waking for each
    // of them would double the wake-ups of a playing player.
    dispatchEvents({tickDue || resting, signalled});
    if (!windowExists()) break;
    if (resting) {
      // The ticks go on from the next grid point.
      schedule = TickSchedule(now, kTickPeriod);
    } else if (tickDue) {
      schedule.advance(now);
      if (tick_) tick_();
    }
  }
  XFlush(connection_.display());
}

void X11Platform::dispatchEvents(Pass pass) {
  if (!connection_.valid()) {
    wake_.runPending();
    return;
  }
  Display* display = connection_.display();
  // One read takes in what the server has sent; then the queue is drained.
  if (pass.readConnection) (void)XEventsQueued(display, QueuedAfterReading);
  while (windowExists() && XEventsQueued(display, QueuedAlready) > 0) {
    XEvent event{};
    XNextEvent(display, &event);
    handleEvent(event);
  }
  wake_.runPending();
  // A copy: a source may add or remove sources while it runs. The copy's
  // buffer is kept, so a pass allocates nothing.
  dispatching_.assign(pollSources_.begin(), pollSources_.end());
  for (PollSource* source : dispatching_) {
    if (std::find(pollSources_.begin(), pollSources_.end(), source) == pollSources_.end()) continue;
    source->dispatch(std::find(readySources_.begin(), readySources_.end(), source) != readySources_.end());
  }
  children_.reap();
  if (pass.signalled && signals_ && signals_->takePending()) destroyWindow();
}

void X11Platform::flushBeforeSleep() {
  if (XNextRequest(connection_.display()) == flushedBefore_) return;
  XFlush(connection_.display());
  noteFlushed();
}

bool X11Platform::waitForWork(Clock::duration timeout, bool watchConnection) {
  Display* display = connection_.display();
  // Requests still in Xlib's buffer must reach the server before we sleep.
  flushBeforeSleep();
  // Events Xlib has already read would never make the descriptor ready.
  if (watchConnection && XEventsQueued(display, QueuedAlready) > 0) return false;
  // A descriptor of -1 is passed over by poll. The list's buffer is kept
  // from one wake-up to the next.
  std::vector<pollfd>& fds = pollFds_;
  fds.assign({{wake_.descriptor(), POLLIN, 0},
              {signals_ ? signals_->descriptor() : -1, POLLIN, 0},
              {watchConnection ? ConnectionNumber(display) : -1, POLLIN, 0}});
  for (PollSource* source : pollSources_) {
    const PollSource::Request request = source->pollRequest();
    fds.push_back({request.descriptor, request.events, 0});
  }
  const timespec wait = toTimespec(timeout);
  while (::ppoll(fds.data(), fds.size(), &wait, nullptr) < 0 && errno == EINTR) {
  }
  readySources_.clear();
  for (size_t i = 0; i < pollSources_.size(); ++i) {
    if (fds[kFixedDescriptors + i].revents != 0) readySources_.push_back(pollSources_[i]);
  }
  return (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

void X11Platform::handleEvent(XEvent& event) {
  if (event.type == MappingNotify) {
    XRefreshKeyboardMapping(&event.xmapping);
    return;
  }
  if (menu_ && menu_->handle(event)) return;
  if (tray_ && tray_->handle(event)) return;
  if (presenter_ && presenter_->handles(event)) {
    presenter_->onCompletion(event);
    return;
  }
  if (instance_ && instance_->isFrontRequest(event)) {
    // A later start of the player: come back from the tray, to the front.
    deliver(Message::SysCommand, SysCommand::Restore, 0);
    return;
  }
  if (instance_ && instance_->isLeaveRequest(event)) {
    // A later start plays another disk.
    deliver(Message::OtherDiskStarted, 0, 0);
    return;
  }
  if (!windowExists() || event.xany.window != window()) return;
  switch (event.type) {
    case KeyPress: onKeyPress(event.xkey); break;
    case KeyRelease: onKeyRelease(event.xkey); break;
    case MotionNotify: onMotion(event); break;
    case ButtonPress:
    case ButtonRelease: onButton(event.xbutton); break;
    case EnterNotify:
      notePointer(event.xcrossing.x_root, event.xcrossing.y_root, event.xcrossing.x, event.xcrossing.y);
      if (!captured_) deliver(Message::SetCursor, window(), setCursorParam(Message::MouseMove));
      break;
    case LeaveNotify:
      notePointer(event.xcrossing.x_root, event.xcrossing.y_root, event.xcrossing.x, event.xcrossing.y);
      break;
    case ConfigureNotify:
    case ReparentNotify:
      origin_.reset();  // moved: by us, a window manager or a drag
      break;
    case FocusIn:
    case FocusOut:
      // Keys released while we had no focus never told us.
      keysDown_.reset();
      break;
    case VisibilityNotify: covered_ = event.xvisibility.state == VisibilityFullyObscured; break;
    case Expose:
      if (presenter_) {
        presenter_->repaint(event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height);
      }
      break;
    case ClientMessage: onClientMessage(event.xclient); break;
    case PropertyNotify:
      if (event.xproperty.atom == connection_.atoms().wmState) readWindowState();
      break;
    case DestroyNotify: onDestroyed(); break;
    default: break;
  }
}

uint32_t X11Platform::virtualKeyOf(const XKeyEvent& event) const {
  Display* display = connection_.display();
  const auto keycode = static_cast<KeyCode>(event.keycode);
  const unsigned group = XkbGroupForCoreState(event.state);
  KeySym keysym = XkbKeycodeToKeysym(display, keycode, static_cast<int>(group), 0);
  // With Num Lock on, the keypad gives its digits, as on Windows.
  const KeySym shifted = XkbKeycodeToKeysym(display, keycode, static_cast<int>(group), 1);
  const unsigned numLock = XkbKeysymToModifiers(display, XK_Num_Lock);
  if (keypadDigit(shifted) && numLock != 0 && (event.state & numLock) != 0) keysym = shifted;
  if (const uint32_t key = virtualKeyFromKeysym(static_cast<uint32_t>(keysym)); key != 0) return key;
  // A Cyrillic or Greek layout has no code of ours on the letter keys: the
  // same key's Latin letter in another group stands in, as Windows' key
  // codes do, so the hotkeys work whatever the layout.
  // Groups the key does not have answer NoSymbol.
  for (int other = 0; other < XkbNumKbdGroups; ++other) {
    const KeySym latin = XkbKeycodeToKeysym(display, keycode, other, 0);
    if (latinLetter(latin)) return virtualKeyFromKeysym(static_cast<uint32_t>(latin));
  }
  return 0;
}

void X11Platform::onKeyPress(const XKeyEvent& event) {
  const uint32_t key = virtualKeyOf(event);
  if (key == 0) return;
  const size_t code = event.keycode & 0xFFu;
  const bool repeat = keysDown_.test(code);
  keysDown_.set(code);
  deliver(Message::KeyDown, key, repeat ? kKeyRepeatParam : kKeyDownParam);
}

void X11Platform::onKeyRelease(const XKeyEvent& event) {
  Display* display = connection_.display();
  // Without detectable auto-repeat a held key sends release/press pairs with
  // one time stamp; the release of such a pair is no release.
  if (!detectableRepeat_ && XEventsQueued(display, QueuedAfterReading) > 0) {
    XEvent next{};
    XPeekEvent(display, &next);
    if (next.type == KeyPress && next.xkey.keycode == event.keycode && next.xkey.time == event.time) return;
  }
  const uint32_t key = virtualKeyOf(event);
  keysDown_.reset(event.keycode & 0xFFu);
  if (key != 0) deliver(Message::KeyUp, key, kKeyUpParam);
}

void X11Platform::onMotion(XEvent& event) {
  // Only the latest of a run of moves matters (Windows folds them the same
  // way); a move after a button event must stay after it.
  Display* display = connection_.display();
  while (XEventsQueued(display, QueuedAlready) > 0) {
    XEvent later{};
    XPeekEvent(display, &later);
    if (later.type != MotionNotify || later.xmotion.window != window()) break;
    XNextEvent(display, &event);
  }
  const XMotionEvent& motion = event.xmotion;
  notePointer(motion.x_root, motion.y_root, motion.x, motion.y);
  if (!captured_) {
    deliver(Message::SetCursor, window(), setCursorParam(Message::MouseMove));
    if (!windowExists()) return;
  }
  deliver(Message::MouseMove, mouseKeys(motion.state), packPointParam(toSkin(motion.x), toSkin(motion.y)));
}

void X11Platform::onButton(const XButtonEvent& event) {
  notePointer(event.x_root, event.y_root, event.x, event.y);
  const bool press = event.type == ButtonPress;
  if (event.button == Button4 || event.button == Button5) {
    if (press) onWheel(event);
    return;
  }
  Message message{};
  if (event.button == Button1) {
    message = press ? Message::LButtonDown : Message::LButtonUp;
    leftButtonHeld_ = press;
  } else if (event.button == Button3) {
    message = press ? Message::RButtonDown : Message::RButtonUp;
  } else {
    return;  // the middle button and sideways scrolling mean nothing to the player
  }
  uintptr_t keys = mouseKeys(event.state);
  keys = press ? keys | buttonKey(event.button) : keys & ~buttonKey(event.button);
  if (press && !captured_) {
    deliver(Message::SetCursor, window(), setCursorParam(message));
    if (!windowExists()) return;
  }
  deliver(message, keys, packPointParam(toSkin(event.x), toSkin(event.y)));
}

// X reports each notch of the wheel as a click of button 4 (away from the
// user) or 5 (towards); Windows as one message with the rotation.
void X11Platform::onWheel(const XButtonEvent& event) {
  const int32_t rotation = event.button == Button4 ? kWheelDelta : -kWheelDelta;
  deliver(Message::MouseWheel, wheelParam(rotation, mouseKeys(event.state)),
          packPointParam(event.x_root, event.y_root));
}

void X11Platform::onClientMessage(const XClientMessageEvent& event) {
  const Atoms& atoms = connection_.atoms();
  if (event.message_type != atoms.wmProtocols || event.format != 32) return;
  const auto protocol = static_cast<Atom>(event.data.l[0]);
  if (protocol == atoms.wmDeleteWindow) {
    deliver(Message::Close, 0, 0);
  } else if (protocol == atoms.netWmPing) {
    // Answer the window manager's "are you alive" through the root.
    XEvent reply{};
    reply.xclient = event;
    reply.xclient.window = connection_.root();
    XSendEvent(connection_.display(), connection_.root(), False, SubstructureNotifyMask | SubstructureRedirectMask,
               &reply);
    XFlush(connection_.display());
  }
}

void X11Platform::onDestroyed() {
  // Someone else destroyed the window: tell the core, then let go of it.
  if (destroying_) return;
  destroying_ = true;
  deliver(Message::Destroy, 0, 0);
  captured_ = false;
  presenter_.reset();
  window_.window.forget();
  window_ = MainWindow{};
  visible_ = false;
  minimised_ = false;
  covered_ = false;
  destroying_ = false;
}

void X11Platform::readWindowState() {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* raw = nullptr;
  const Atom wmState = connection_.atoms().wmState;
  if (XGetWindowProperty(connection_.display(), window(), wmState, 0, 2, False, wmState, &type, &format, &count,
                         &after, &raw) != Success) {
    return;
  }
  const XMemory<unsigned char> data(raw);
  if (type != wmState || format != 32 || count < 1 || !data) return;
  const long state = *reinterpret_cast<const long*>(data.get());
  if (state == IconicState) minimised_ = true;
  if (state == NormalState) minimised_ = false;
}

}  // namespace larkspin::x11
