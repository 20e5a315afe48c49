// The player on the session bus as an MPRIS 2 media player, so that the
// desktop's media keys and widgets and tools such as playerctl reach it:
// org.mpris.MediaPlayer2 (Raise, Quit, Identity, DesktopEntry) and
// org.mpris.MediaPlayer2.Player (Play, Pause, PlayPause, Stop, Next,
// Previous, Seek, SetPosition, Volume, PlaybackStatus, Metadata, ...), each
// request mapped onto the player's MediaControls.
//
// It speaks over the player's SessionBus, in the player's own event loop.
// What changes in the player (a new track, play / pause, the volume) is seen
// by comparing its state a few times a second, and announced with
// PropertiesChanged; a jump of the position with Seeked.
#pragma once

#include "app/MediaControls.h"
#include "mpris/BusHandles.h"
#include "mpris/SessionBus.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace larkspin::mpris {

class MprisService final : public SessionBus::Client {
 public:
  // Offers the player on `bus` under the desktop entry's name
  // `desktopEntry` (the .desktop file's name without its extension). Null
  // when the bus refuses the objects. The bus and the controls must
  // outlive the service.
  [[nodiscard]] static std::unique_ptr<MprisService> open(SessionBus& bus, MediaControls& controls,
                                                          std::string desktopEntry);
  MprisService(const MprisService&) = delete;
  MprisService& operator=(const MprisService&) = delete;
  ~MprisService();

  void afterPass() override;
  void onDisconnected() override;

  // The bus name the player holds; empty until the bus has granted one.
  [[nodiscard]] const std::string& busName() const { return busName_; }

 private:
  using Clock = std::chrono::steady_clock;

  MprisService(SessionBus& bus, MediaControls& controls, std::string desktopEntry);
  [[nodiscard]] bool offer();
  void requestName(const std::string& name);
  void publishChanges();
  void announceSeek(const MediaState& state);

  // sd-bus callbacks; userdata is the service.
  static int onNameReply(sd_bus_message* reply, void* userdata, sd_bus_error* error);
  static int getRootProperty(sd_bus* bus, const char* path, const char* interface, const char* property,
                             sd_bus_message* reply, void* userdata, sd_bus_error* error);
  static int getPlayerProperty(sd_bus* bus, const char* path, const char* interface, const char* property,
                               sd_bus_message* reply, void* userdata, sd_bus_error* error);
  static int setVolume(sd_bus* bus, const char* path, const char* interface, const char* property,
                       sd_bus_message* value, void* userdata, sd_bus_error* error);
  static int onRootMethod(sd_bus_message* call, void* userdata, sd_bus_error* error);
  static int onPlayerMethod(sd_bus_message* call, void* userdata, sd_bus_error* error);
  static int onSeek(sd_bus_message* call, void* userdata, sd_bus_error* error);
  static int onSetPosition(sd_bus_message* call, void* userdata, sd_bus_error* error);
  static int onOpenUri(sd_bus_message* call, void* userdata, sd_bus_error* error);

  SessionBus& session_;
  const SdBusLibrary& sd_;
  MediaControls& controls_;
  // The objects' vtables, registered while the slots below hold them.
  std::vector<sd_bus_vtable> rootVtable_;
  std::vector<sd_bus_vtable> playerVtable_;
  std::string desktopEntry_;
  std::string busName_;
  std::string requestedName_;
  SlotPtr rootObject_;
  SlotPtr playerObject_;
  SlotPtr nameRequest_;
  bool triedInstanceName_ = false;
  // What the bus was last told, and when the player is next looked at.
  std::optional<MediaState> published_;
  Clock::time_point nextLook_{};
  Clock::time_point publishedAt_{};
};

}  // namespace larkspin::mpris
