/*
 * Connects to the X server, interns the backend's atoms, and replaces Xlib's process-wide error
 * handlers before connecting. Protocol errors only raise one shared counter, which ErrorTrap
 * compares before and after a group of requests. A broken connection instead runs the registered
 * action and ends the process.
 */
#include "platform/x11/XConnection.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <mutex>
#include <string>

namespace larkspin::x11 {

namespace {

std::atomic<unsigned long> g_errorCount{0};

int countError(Display*, XErrorEvent*) {
  g_errorCount.fetch_add(1, std::memory_order_relaxed);
  return 0;
}

std::mutex g_displayLostMutex;
std::function<void()> g_displayLostAction;

[[noreturn]] int endOnDisplayLost(Display*) {
  {
    // The action runs with this mutex held, so it must not call setDisplayLostAction itself. The
    // _exit below skips static destructors and atexit handlers.
    const std::lock_guard lock(g_displayLostMutex);
    if (g_displayLostAction) g_displayLostAction();
  }
  static constexpr char kMessage[] = "larkspin: the connection to the display was lost.\n";
  (void)!::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  ::_exit(kDisplayLostStatus);
}

Atoms internAtoms(Display* display, int screen) {
  const std::string screenSuffix = std::to_string(screen);
  const std::string tray = "_NET_SYSTEM_TRAY_S" + screenSuffix;
  const std::string compositor = "_NET_WM_CM_S" + screenSuffix;
  const std::string wm = "WM_S" + screenSuffix;
  // The order must match the fields of Atoms, which are filled by position: names[18],
  // _NET_SYSTEM_TRAY_S0 on screen 0, becomes traySelection.
  std::array<const char*, 21> names{
      "WM_PROTOCOLS",         "WM_DELETE_WINDOW",
      "WM_STATE",             "WM_CHANGE_STATE",
      "_NET_WM_PING",         "_NET_WM_NAME",
      "_NET_WM_ICON_NAME",    "_NET_WM_ICON",
      "_NET_WM_PID",          "_NET_WM_WINDOW_TYPE",
      "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_POPUP_MENU",
      "_MOTIF_WM_HINTS",
      "UTF8_STRING",          "MANAGER",
      "_NET_SYSTEM_TRAY_OPCODE", "_NET_SYSTEM_TRAY_VISUAL",
      "_XEMBED_INFO",         tray.c_str(),
      compositor.c_str(),     wm.c_str()};
  std::array<Atom, 21> atoms{};
  XInternAtoms(display, const_cast<char**>(names.data()), static_cast<int>(names.size()), False, atoms.data());
  return Atoms{atoms[0],  atoms[1],  atoms[2],  atoms[3],  atoms[4],  atoms[5],  atoms[6],
               atoms[7],  atoms[8],  atoms[9],  atoms[10], atoms[11], atoms[12], atoms[13],
               atoms[14], atoms[15], atoms[16], atoms[17], atoms[18], atoms[19], atoms[20]};
}

}  // namespace

void installQuietErrorHandler() {
  static const bool installed = [] {
    XSetErrorHandler(countError);
    XSetIOErrorHandler(endOnDisplayLost);
    return true;
  }();
  (void)installed;
}

void setDisplayLostAction(std::function<void()> action) {
  const std::lock_guard lock(g_displayLostMutex);
  g_displayLostAction = std::move(action);
}

XConnection::XConnection() {
  installQuietErrorHandler();
  display_.reset(XOpenDisplay(nullptr));
  // On failure the screen, root and atoms stay zero and selectionOwned answers false.
  if (!display_) return;
  screen_ = DefaultScreen(display_.get());
  root_ = RootWindow(display_.get(), screen_);
  atoms_ = internAtoms(display_.get(), screen_);
}

bool XConnection::selectionOwned(Atom selection) const {
  return display_ && selection != 0 && XGetSelectionOwner(display_.get(), selection) != 0;
}

ErrorTrap::ErrorTrap(Display* display) : display_(display) {
  // Errors arrive asynchronously, so those of earlier requests must be counted before the baseline
  // is taken, or this trap would report them as its own.
  XSync(display_, False);
  errorsBefore_ = g_errorCount.load(std::memory_order_relaxed);
}

bool ErrorTrap::failed() const {
  // The counter is shared by the process, so an error inside a nested trap also fails the outer
  // one.
  XSync(display_, False);
  return g_errorCount.load(std::memory_order_relaxed) != errorsBefore_;
}

}  // namespace larkspin::x11
