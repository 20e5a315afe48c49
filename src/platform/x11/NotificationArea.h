// The program's icon in whichever notification area the desktop offers, in
// this order: the StatusNotifierItem on the session bus that the bus
// services hand over (KDE Plasma, Ubuntu's GNOME), else the XEmbed system
// tray (TrayIcon: the older panels), else none, and then minimise iconifies
// the window instead of hiding it.
//
// Only one icon is up at a time. While the bus's item waits for the
// desktop's first answer no XEmbed icon is put up beside it; when a host
// shows the item, an XEmbed icon goes; when the host goes (a panel quits or
// restarts), the XEmbed icon comes back, and when a watcher comes the item
// takes over again. An icon that was shown and is lost, with no other
// shown, is reported, so a window hidden in it can come back. GUI thread.
#pragma once

#include "gfx/Surface.h"
#include "platform/linux/BusTrayIcon.h"
#include "platform/x11/TrayIcon.h"
#include "platform/x11/XConnection.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace larkspin::x11 {

class NotificationArea final : public BusTrayIcon::Listener {
 public:
  struct Handlers {
    // A click on the icon: the mouse message (LButtonUp, RButtonDown, ...);
    // the bus item's Activate comes as LButtonUp.
    std::function<void(uint32_t mouseMessage)> click;
    // The wheel over the bus item (kWheelDelta a notch, away from the user
    // positive).
    std::function<void(int32_t rotation)> scroll;
    // The bus item's menu request at a point of the screen.
    std::function<void(ScreenPoint at)> menu;
    // The icon the desktop showed is gone, and none other shows.
    std::function<void()> lost;
  };

  // `scale`: the display's window scale, for the size an XEmbed icon asks for.
  NotificationArea(const XConnection& connection, std::vector<Surface> icons, int scale, Handlers handlers);
  NotificationArea(const NotificationArea&) = delete;
  NotificationArea& operator=(const NotificationArea&) = delete;
  ~NotificationArea();

  // The bus's item to prefer from now on; null for none.
  void attachBusIcon(BusTrayIcon* icon);

  // Puts the icon up with this tip (or changes the tip); false when no
  // notification area can take it now (one may later).
  bool add(std::string_view tip);
  void remove();
  // Whether the desktop shows the icon now.
  [[nodiscard]] bool shown() const;
  // Whether the XEmbed icon is the one up (for tests and tools).
  [[nodiscard]] const TrayIcon& xembed() const { return *xembed_; }

  // Handles an X event meant for the XEmbed icon; false when it was none.
  bool handle(const XEvent& event) { return xembed_->handle(event); }

  void onTrayActivate() override;
  void onTrayScroll(int32_t rotation) override;
  void onTrayContextMenu(ScreenPoint at) override;
  void onTrayStateChanged() override;

 private:
  [[nodiscard]] bool busShown() const { return bus_ != nullptr && bus_->shown(); }
  // Puts up or takes down the XEmbed icon as the bus's item asks.
  void settle();
  // After the bus's item changed: reports a loss that leaves nothing shown.
  void busChanged(bool wasShown);

  Handlers handlers_;
  std::unique_ptr<TrayIcon> xembed_;
  BusTrayIcon* bus_ = nullptr;
  bool wanted_ = false;
  std::string tip_;
  bool busWasShown_ = false;
};

}  // namespace larkspin::x11
