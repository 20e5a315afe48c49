#include "mpris/DesktopServices.h"

namespace larkspin::mpris {

std::unique_ptr<DesktopServices> DesktopServices::open(const SdBusLibrary& sd, PollLoop& loop,
                                                       MediaControls& controls, const std::string& appId,
                                                       std::span<const Surface> icons, BusTrayHost* trayHost) {
  std::unique_ptr<DesktopServices> services(new DesktopServices());
  services->bus_ = SessionBus::open(sd, loop);
  if (!services->bus_) return nullptr;
  // Each on its own: a desktop that refuses one may still take the other.
  services->mpris_ = MprisService::open(*services->bus_, controls, appId);
  services->trayItem_ = StatusNotifierItem::open(*services->bus_, controls, icons, appId);
  if (services->trayItem_ && trayHost != nullptr) {
    services->trayHost_ = trayHost;
    trayHost->attachBusTray(services->trayItem_.get());
  }
  return services;
}

DesktopServices::~DesktopServices() {
  if (trayHost_ != nullptr) trayHost_->attachBusTray(nullptr);
  // The members go in reverse order: the item and the player before the bus.
}

}  // namespace larkspin::mpris
