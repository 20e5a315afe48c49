// The one connection to the X server, the atoms the backend uses, and a
// quiet protocol-error trap. GUI thread only.
#pragma once

#include "platform/x11/XHandles.h"

#include <functional>
#include <string>

namespace larkspin::x11 {

struct Atoms {
  Atom wmProtocols = 0;
  Atom wmDeleteWindow = 0;
  Atom wmState = 0;
  Atom wmChangeState = 0;
  Atom netWmPing = 0;
  Atom netWmName = 0;
  Atom netWmIconName = 0;
  Atom netWmIcon = 0;
  Atom netWmPid = 0;
  Atom netWmWindowType = 0;
  Atom netWmWindowTypeNormal = 0;
  Atom netWmWindowTypePopupMenu = 0;
  Atom motifWmHints = 0;
  Atom utf8String = 0;
  Atom manager = 0;
  Atom trayOpcode = 0;
  Atom trayVisual = 0;
  Atom xembedInfo = 0;
  Atom traySelection = 0;        // _NET_SYSTEM_TRAY_S<screen>
  Atom compositorSelection = 0;  // _NET_WM_CM_S<screen>
  Atom wmSelection = 0;          // WM_S<screen>
};

class XConnection {
 public:
  // Opens the display named by DISPLAY; check valid() afterwards.
  XConnection();
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;
  ~XConnection() = default;

  [[nodiscard]] bool valid() const { return display_ != nullptr; }
  [[nodiscard]] Display* display() const { return display_.get(); }
  [[nodiscard]] int screen() const { return screen_; }
  [[nodiscard]] Window root() const { return root_; }
  [[nodiscard]] const Atoms& atoms() const { return atoms_; }

  // Whether some client owns the selection (a compositor, a tray, a window
  // manager). Asks the server each time: they come and go.
  [[nodiscard]] bool selectionOwned(Atom selection) const;

 private:
  DisplayPtr display_;
  int screen_ = 0;
  Window root_ = 0;
  Atoms atoms_;
};

// Counts protocol errors instead of letting Xlib end the process. Make one
// around requests that may fail for reasons outside our control (a tray
// manager that vanished, shared memory refused); failed() syncs and tells
// whether any error arrived since construction.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display);
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;
  ~ErrorTrap() = default;

  [[nodiscard]] bool failed() const;

 private:
  Display* display_;
  unsigned long errorsBefore_ = 0;
};

// Installs the quiet error handler and the display-lost handler (once per
// process).
void installQuietErrorHandler();

// What the process does when the connection to the X server breaks. Xlib
// lets no call return once that has happened, so the handler does not
// return either: it runs `action` (give back what outlives the process:
// the keyboard lights), says so in one line on stderr and ends the process
// at once with kDisplayLostStatus; the sound ends with the process. Null
// clears it. Any thread may meet the break; the action must be safe there.
inline constexpr int kDisplayLostStatus = 1;
void setDisplayLostAction(std::function<void()> action);

}  // namespace larkspin::x11
