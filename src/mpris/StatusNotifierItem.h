// The player's notification-area icon on the session bus, as KDE Plasma's
// tray and Ubuntu's AppIndicator extension show icons: a
// StatusNotifierItem (org.kde.StatusNotifierItem at /StatusNotifierItem,
// under the name org.kde.StatusNotifierItem-<pid>-1), registered with the
// desktop's org.kde.StatusNotifierWatcher whenever one is on the bus.
//
// What it offers: the program icon in several sizes, the tip as its tooltip
// (the disk's title, then its web address). What the host asks: Activate
// (the primary click) and Scroll go to the listener, the backend, which
// treats them as a click on its own icon and as the wheel; ContextMenu to
// the listener too, at the point given; SecondaryActivate (the middle
// click) plays or pauses, as the media key does.
//
// Whether a host shows it: the watcher accepted it and says that a host is
// registered. The watcher coming (a panel starting) and going (a panel
// quitting or restarting) is followed through NameOwnerChanged; every change
// is told to the listener, which then chooses the icon anew.
#pragma once

#include "app/MediaControls.h"
#include "mpris/BusHandles.h"
#include "mpris/IconPixmaps.h"
#include "mpris/SessionBus.h"
#include "platform/linux/BusTrayIcon.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace larkspin::mpris {

inline constexpr const char* kItemPath = "/StatusNotifierItem";
inline constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
inline constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
inline constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
inline constexpr const char* kWatcherInterface = "org.kde.StatusNotifierWatcher";

class StatusNotifierItem final : public BusTrayIcon, public SessionBus::Client {
 public:
  // Puts the item's object on `bus` (not yet offered to a watcher: see
  // show()), its icon made from `pictures` (straight 0xAARRGGBB) and its
  // id `id`. Null when the bus refuses. The bus and the controls must
  // outlive the item.
  [[nodiscard]] static std::unique_ptr<StatusNotifierItem> open(SessionBus& bus, MediaControls& controls,
                                                                std::span<const Surface> pictures, std::string id);
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;
  ~StatusNotifierItem() override;

  void setListener(Listener* listener) override { listener_ = listener; }
  void show(std::string_view tip) override;
  void hide() override;
  [[nodiscard]] bool shown() const override { return registered_ && hostPresent_; }
  [[nodiscard]] bool pending() const override;

  void onDisconnected() override;

  // The name it holds, or asks for, on the bus.
  [[nodiscard]] const std::string& busName() const { return busName_; }

 private:
  class ChangeNotice;

  StatusNotifierItem(SessionBus& bus, MediaControls& controls, std::span<const Surface> pictures, std::string id);
  [[nodiscard]] bool offer();
  void requestName();
  void registerWithWatcher();
  void askForHost();
  void lostWatcher();

  // sd-bus callbacks; userdata is the item.
  static int onNameReply(sd_bus_message* reply, void* userdata, sd_bus_error* error);
  static int onRegisterReply(sd_bus_message* reply, void* userdata, sd_bus_error* error);
  static int onHostReply(sd_bus_message* reply, void* userdata, sd_bus_error* error);
  static int onWatcherOwner(sd_bus_message* signal, void* userdata, sd_bus_error* error);
  static int onHostRegistered(sd_bus_message* signal, void* userdata, sd_bus_error* error);
  static int onHostUnregistered(sd_bus_message* signal, void* userdata, sd_bus_error* error);
  static int getProperty(sd_bus* bus, const char* path, const char* interface, const char* property,
                         sd_bus_message* reply, void* userdata, sd_bus_error* error);
  static int onMethod(sd_bus_message* call, void* userdata, sd_bus_error* error);
  [[nodiscard]] int appendPixmaps(sd_bus_message* reply) const;
  [[nodiscard]] int appendToolTip(sd_bus_message* reply) const;

  SessionBus& session_;
  const SdBusLibrary& sd_;
  MediaControls& controls_;
  Listener* listener_ = nullptr;
  std::vector<IconPixmap> pixmaps_;
  std::string id_;
  std::string busName_;
  std::string title_;        // the tip's first line
  std::string description_;  // the rest
  std::vector<sd_bus_vtable> vtable_;
  SlotPtr object_;
  SlotPtr ownerMatch_;
  SlotPtr hostRegisteredMatch_;
  SlotPtr hostUnregisteredMatch_;
  // Calls under way; each slot is empty once its answer came.
  SlotPtr nameCall_;
  SlotPtr registerCall_;
  SlotPtr hostCall_;
  bool wanted_ = false;     // show() called and no hide() since
  bool nameHeld_ = false;
  bool registered_ = false;  // the watcher took the item
  bool hostPresent_ = false;
};

}  // namespace larkspin::mpris
