#include "platform/x11/NotificationArea.h"

#include "platform/Messages.h"

namespace larkspin::x11 {

NotificationArea::NotificationArea(const XConnection& connection, std::vector<Surface> icons, int scale,
                                   Handlers handlers)
    : handlers_(std::move(handlers)) {
  xembed_ = std::make_unique<TrayIcon>(
      connection, std::move(icons), scale, [this](uint32_t message) { handlers_.click(message); },
      [this] {
        // While the bus's item shows, the XEmbed icon is down and loses nothing.
        if (!busShown()) handlers_.lost();
      });
}

NotificationArea::~NotificationArea() {
  if (bus_ != nullptr) bus_->setListener(nullptr);
}

void NotificationArea::attachBusIcon(BusTrayIcon* icon) {
  if (icon == bus_) return;
  if (bus_ != nullptr) {
    bus_->setListener(nullptr);
    if (wanted_) bus_->hide();
  }
  const bool wasShown = busWasShown_;
  bus_ = icon;
  if (bus_ != nullptr) {
    bus_->setListener(this);
    if (wanted_) bus_->show(tip_);
  }
  busChanged(wasShown);
}

bool NotificationArea::add(std::string_view tip) {
  wanted_ = true;
  tip_ = std::string(tip);
  if (bus_ != nullptr) bus_->show(tip_);
  // A second add changes the tip of the icon that is up.
  if (xembed_->added()) (void)xembed_->add(tip_);
  settle();
  return shown() || (bus_ != nullptr && bus_->pending()) || xembed_->trayAvailable();
}

void NotificationArea::remove() {
  wanted_ = false;
  if (bus_ != nullptr) bus_->hide();
  busWasShown_ = false;
  xembed_->remove();
}

bool NotificationArea::shown() const { return busShown() || xembed_->docked(); }

void NotificationArea::settle() {
  if (!wanted_) return;
  if (busShown()) {
    // One icon at a time: the desktop's own kind wins.
    if (xembed_->added()) xembed_->remove();
    return;
  }
  // The desktop has not yet said whether it shows the bus's item: no
  // second icon in the meantime.
  if (bus_ != nullptr && bus_->pending() && !xembed_->added()) return;
  if (!xembed_->added()) (void)xembed_->add(tip_);
}

void NotificationArea::busChanged(bool wasShown) {
  busWasShown_ = busShown();
  settle();
  if (wanted_ && wasShown && !busWasShown_ && !xembed_->docked()) handlers_.lost();
}

void NotificationArea::onTrayActivate() { handlers_.click(static_cast<uint32_t>(Message::LButtonUp)); }

void NotificationArea::onTrayScroll(int32_t rotation) { handlers_.scroll(rotation); }

void NotificationArea::onTrayContextMenu(ScreenPoint at) { handlers_.menu(at); }

void NotificationArea::onTrayStateChanged() { busChanged(busWasShown_); }

}  // namespace larkspin::x11
