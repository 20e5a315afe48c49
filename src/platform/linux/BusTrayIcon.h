// The notification-area icon of today's Linux desktops: a StatusNotifierItem
// on the session bus, which KDE Plasma's tray and the AppIndicator extension
// of Ubuntu's GNOME show (src/mpris/ offers it). The X11 backend prefers it
// to its own XEmbed icon and decides, from what the item says, which of the
// two the desktop shows; the item only tells what the desktop did and asked.
//
// GUI thread only: the item runs in the backend's own event loop.
#pragma once

#include "platform/PixelTypes.h"

#include <cstdint>
#include <string_view>

namespace larkspin {

class BusTrayIcon {
 public:
  // What the desktop's host asks of the icon, and what it did with it.
  class Listener {
   public:
    // A primary click: as a click on the XEmbed icon, it hides or restores.
    virtual void onTrayActivate() = 0;
    // The wheel over the icon: vertical rotation, kWheelDelta a notch,
    // positive away from the user.
    virtual void onTrayScroll(int32_t rotation) = 0;
    // The host asks for the icon's menu at this point of the screen.
    virtual void onTrayContextMenu(ScreenPoint at) = 0;
    // shown() or pending() changed through the bus (a watcher's answer,
    // its coming or going); not told of what show() and hide() change
    // themselves, which their caller reads afterwards.
    virtual void onTrayStateChanged() = 0;

   protected:
    Listener() = default;
    Listener(const Listener&) = default;
    Listener& operator=(const Listener&) = default;
    ~Listener() = default;
  };

  BusTrayIcon() = default;
  BusTrayIcon(const BusTrayIcon&) = delete;
  BusTrayIcon& operator=(const BusTrayIcon&) = delete;
  virtual ~BusTrayIcon() = default;

  // Null: nobody hears.
  virtual void setListener(Listener* listener) = 0;
  // Offers the icon to the desktop with a tip: its first line is the tip's
  // title, the rest its text. A second call changes the tip.
  virtual void show(std::string_view tip) = 0;
  // Takes the icon off the desktop.
  virtual void hide() = 0;
  // Whether a host shows the icon now (a watcher took it and a host runs).
  [[nodiscard]] virtual bool shown() const = 0;
  // Whether the desktop has not yet answered the last show(): until it has,
  // another icon had better not be put up beside it.
  [[nodiscard]] virtual bool pending() const = 0;
};

// The backend's side: where the bus's icon is handed over.
class BusTrayHost {
 public:
  // The icon to prefer from now on; null takes it back. The icon must stay
  // alive until it has been taken back.
  virtual void attachBusTray(BusTrayIcon* icon) = 0;

 protected:
  BusTrayHost() = default;
  BusTrayHost(const BusTrayHost&) = default;
  BusTrayHost& operator=(const BusTrayHost&) = default;
  ~BusTrayHost() = default;
};

}  // namespace larkspin
