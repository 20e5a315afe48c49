// Everything the player offers on the session bus, over one connection: the
// MPRIS player for the desktop's media controls and the StatusNotifierItem
// for its tray, the latter handed to the backend (a BusTrayHost) that
// chooses between it and its own icon. Lives while the player runs; the
// item is taken back from the backend before it goes.
#pragma once

#include "app/MediaControls.h"
#include "mpris/MprisService.h"
#include "mpris/SessionBus.h"
#include "mpris/StatusNotifierItem.h"
#include "platform/linux/BusTrayIcon.h"

#include <memory>
#include <span>
#include <string>

namespace larkspin::mpris {

class DesktopServices final : public MediaRemote {
 public:
  // Connects and offers both; null without a session bus. `appId` names
  // the player (its desktop entry, the item's id), `icons` are the program's
  // pictures. The item goes to `trayHost` when there is one. The library,
  // the loop, the controls and the host must outlive the services.
  [[nodiscard]] static std::unique_ptr<DesktopServices> open(const SdBusLibrary& sd, PollLoop& loop,
                                                             MediaControls& controls, const std::string& appId,
                                                             std::span<const Surface> icons, BusTrayHost* trayHost);
  ~DesktopServices() override;

  [[nodiscard]] const MprisService* mpris() const { return mpris_.get(); }
  [[nodiscard]] const StatusNotifierItem* trayItem() const { return trayItem_.get(); }

 private:
  DesktopServices() = default;

  // In this order, so each goes before the bus it speaks on.
  std::unique_ptr<SessionBus> bus_;
  std::unique_ptr<MprisService> mpris_;
  std::unique_ptr<StatusNotifierItem> trayItem_;
  BusTrayHost* trayHost_ = nullptr;
};

}  // namespace larkspin::mpris
