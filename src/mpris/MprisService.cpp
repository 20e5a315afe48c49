/*
 * Offers the player on the session bus as two interfaces on one object path, whose callbacks get
 * the service back through their userdata. Opening registers both, asks for the bus name and then
 * joins the session as a client. Calls and property reads go to the MediaControls, whose state is
 * read afresh each time. Changes travel the other way: afterPass() compares the current state with
 * the snapshot in published_ and signals the differences. A seek asked for over the bus is
 * announced at once and put into the same snapshot, so that the next look does not announce it
 * again.
 */
#include "mpris/MprisService.h"

#include "mpris/MprisNames.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

namespace larkspin::mpris {

namespace {

using namespace std::chrono_literals;

// How often the player's state is compared with what the bus was told.
constexpr auto kLookInterval = 100ms;
// A position further than this from where playing on would have taken it
// is a seek, announced with Seeked.
constexpr double kSeekThresholdSeconds = 1.0;
// RequestName's answers that make us the name's owner.
constexpr uint32_t kPrimaryOwner = 1;
constexpr uint32_t kAlreadyOwner = 4;

constexpr const char* kIdentity = "Larkspin";

// Valid because offer() and requestName() register their callbacks with `this` as userdata;
// another pointer there would break every callback.
[[nodiscard]] MprisService& serviceOf(void* userdata) { return *static_cast<MprisService*>(userdata); }

[[nodiscard]] const char* statusText(PlaybackStatus status) {
  switch (status) {
    case PlaybackStatus::Playing: return "Playing";
    case PlaybackStatus::Paused: return "Paused";
    case PlaybackStatus::Stopped: return "Stopped";
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler can
  // warn when an enumerator is added.
  return "Stopped";
}

// With a string_view on one side, == compares the characters and not the addresses.
[[nodiscard]] bool same(std::string_view a, const char* b) { return a == b; }

// One "{sv}" entry of the metadata dictionary.
template <typename Value>
int appendEntry(const SdBusLibrary& sd, sd_bus_message* reply, const char* key, const char* type, Value value) {
  // The nesting is entry, key, variant, value. The first negative result skips the remaining
  // calls, closings included, and is returned. The value passes through C varargs, so its C++ type
  // must fit the type string: int64_t for "x", const char* for "s" and "o".
  int r = sd.sd_bus_message_open_container(reply, 'e', "sv");
  if (r >= 0) r = sd.sd_bus_message_append(reply, "s", key);
  if (r >= 0) r = sd.sd_bus_message_open_container(reply, 'v', type);
  if (r >= 0) r = sd.sd_bus_message_append(reply, type, value);
  if (r >= 0) r = sd.sd_bus_message_close_container(reply);
  if (r >= 0) r = sd.sd_bus_message_close_container(reply);
  return r;
}

// A text entry, left out when there is no text.
int appendText(const SdBusLibrary& sd, sd_bus_message* reply, const char* key, std::string_view text) {
  // 0 counts as success for the caller, which goes on with the next entry.
  if (text.empty()) return 0;
  const std::string clean = busText(text);
  return appendEntry(sd, reply, key, "s", clean.c_str());
}

int appendMetadata(const SdBusLibrary& sd, sd_bus_message* reply, const MediaState& state) {
  int r = sd.sd_bus_message_open_container(reply, 'a', "{sv}");
  if (r < 0) return r;
  // Without tracks the only track entry is the reserved id. With them the id and title are written
  // even if the title is empty, while the length and address are left out when unknown.
  if (!state.hasTracks) {
    r = appendEntry(sd, reply, "mpris:trackid", "o", kNoTrack);
  } else {
    const std::string track = trackObjectPath(state.trackIndex);
    const std::string title = busText(state.title);
    r = appendEntry(sd, reply, "mpris:trackid", "o", track.c_str());
    if (r >= 0) r = appendEntry(sd, reply, "xesam:title", "s", title.c_str());
    if (r >= 0 && state.lengthSeconds > 0.0) {
      r = appendEntry(sd, reply, "mpris:length", "x", microseconds(state.lengthSeconds));
    }
    if (r >= 0) r = appendText(sd, reply, "xesam:url", state.url);
  }
  // The disk and its cover stand whether a track plays or not.
  if (r >= 0) r = appendText(sd, reply, "xesam:album", state.album);
  if (r >= 0) r = appendText(sd, reply, "mpris:artUrl", state.artUrl);
  if (r >= 0) r = sd.sd_bus_message_close_container(reply);
  return r;
}

// Covers just what appendMetadata() writes; status, volume and position are compared elsewhere.
// Lengths are compared as the bus would carry them, so a difference lost in rounding to
// microseconds, or between two unknown lengths, announces nothing.
[[nodiscard]] bool sameMetadata(const MediaState& a, const MediaState& b) {
  return a.hasTracks == b.hasTracks && a.trackIndex == b.trackIndex && a.title == b.title && a.album == b.album &&
         a.artUrl == b.artUrl && a.url == b.url && microseconds(a.lengthSeconds) == microseconds(b.lengthSeconds);
}

}  // namespace

std::unique_ptr<MprisService> MprisService::open(SessionBus& bus, MediaControls& controls,
                                                 std::string desktopEntry) {
  if (!bus.connected()) return nullptr;
  std::unique_ptr<MprisService> service(new MprisService(bus, controls, std::move(desktopEntry)));
  // On failure the service is destroyed here without having been added, so removeClient(), called
  // by the destructor, has to accept a client it does not know.
  if (!service->offer()) return nullptr;
  bus.addClient(*service);
  return service;
}

// The slots start empty but already hold the library in their deleters, so a later reset(slot) is
// enough to own one.
MprisService::MprisService(SessionBus& bus, MediaControls& controls, std::string desktopEntry)
    : session_(bus),
      sd_(bus.sd()),
      controls_(controls),
      desktopEntry_(std::move(desktopEntry)),
      rootObject_(ownSlot(sd_, nullptr)),
      playerObject_(ownSlot(sd_, nullptr)),
      nameRequest_(ownSlot(sd_, nullptr)) {}

// Leaves the session before any member goes, so that it cannot call afterPass() or
// onDisconnected() on a half-destroyed service. The session must therefore outlive the service.
MprisService::~MprisService() { session_.removeClient(*this); }

bool MprisService::offer() {
  // Without their start entries: vtable() adds them. Older sd-bus headers
  // (systemd 247, the portable build's) end a table with a macro that
  // leaves fields to their zero default.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
  static const sd_bus_vtable kRoot[] = {
      SD_BUS_METHOD("Raise", "", "", onRootMethod, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("Quit", "", "", onRootMethod, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_PROPERTY("CanQuit", "b", getRootProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("CanRaise", "b", getRootProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("HasTrackList", "b", getRootProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("Identity", "s", getRootProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("DesktopEntry", "s", getRootProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("SupportedUriSchemes", "as", getRootProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("SupportedMimeTypes", "as", getRootProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_VTABLE_END};
  // Several entries share a callback that tells them apart by name, so a name changed here must
  // change there too. The type strings must likewise agree with what the callbacks read and
  // append.
  static const sd_bus_vtable kPlayer[] = {
      SD_BUS_METHOD("Next", "", "", onPlayerMethod, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("Previous", "", "", onPlayerMethod, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("Pause", "", "", onPlayerMethod, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("PlayPause", "", "", onPlayerMethod, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("Stop", "", "", onPlayerMethod, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("Play", "", "", onPlayerMethod, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("Seek", "x", "", onSeek, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("SetPosition", "ox", "", onSetPosition, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("OpenUri", "s", "", onOpenUri, SD_BUS_VTABLE_UNPRIVILEGED), SD_BUS_SIGNAL("Seeked", "x", 0),
      SD_BUS_PROPERTY("PlaybackStatus", "s", getPlayerProperty, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
      SD_BUS_PROPERTY("Rate", "d", getPlayerProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("MinimumRate", "d", getPlayerProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("MaximumRate", "d", getPlayerProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("Metadata", "a{sv}", getPlayerProperty, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
      SD_BUS_WRITABLE_PROPERTY("Volume", "d", getPlayerProperty, setVolume, 0,
                               SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE | SD_BUS_VTABLE_UNPRIVILEGED),
      // The position moves all the time: clients read it, and hear of jumps through Seeked.
      SD_BUS_PROPERTY("Position", "x", getPlayerProperty, 0, 0),
      SD_BUS_PROPERTY("CanGoNext", "b", getPlayerProperty, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
      SD_BUS_PROPERTY("CanGoPrevious", "b", getPlayerProperty, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
      SD_BUS_PROPERTY("CanPlay", "b", getPlayerProperty, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
      SD_BUS_PROPERTY("CanPause", "b", getPlayerProperty, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
      SD_BUS_PROPERTY("CanSeek", "b", getPlayerProperty, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
      SD_BUS_PROPERTY("CanControl", "b", getPlayerProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST), SD_BUS_VTABLE_END};
#pragma GCC diagnostic pop

  // sd-bus keeps a pointer to the table, not a copy, so the tables are stored in the service and
  // must not change while their objects are registered.
  rootVtable_ = sd_.vtable(kRoot);
  playerVtable_ = sd_.vtable(kPlayer);
  const auto add = [this](const char* interface, const std::vector<sd_bus_vtable>& vtable, SlotPtr& object) {
    sd_bus_slot* slot = nullptr;
    if (sd_.sd_bus_add_object_vtable(session_.bus(), &slot, kObjectPath, interface, vtable.data(), this) < 0) return false;
    object.reset(slot);
    return true;
  };
  // Both objects stand before the name is requested, so a client that sees the name appear finds
  // them answering. If the second fails, the first is released with the service in open().
  if (!add(kRootInterface, rootVtable_, rootObject_) || !add(kPlayerInterface, playerVtable_, playerObject_)) {
    return false;
  }
  requestName(kBusName);
  // True means that the request was sent, not that the name is ours: the answer comes later to
  // onNameReply(), and busName_ stays empty until then.
  return static_cast<bool>(nameRequest_);
}

void MprisService::requestName(const std::string& name) {
  sd_bus_slot* slot = nullptr;
  // Without SD_BUS_NAME_QUEUE a name that is taken is refused at once.
  if (sd_.sd_bus_request_name_async(session_.bus(), &slot, name.c_str(), 0, onNameReply, this) >= 0) {
    // On the second attempt, made from within onNameReply(), this lets go of the slot of the first
    // request. requestedName_ remembers which name the coming answer is about, as the reply
    // carries only a number.
    nameRequest_.reset(slot);
    busName_.clear();
    requestedName_ = name;
  }
}

int MprisService::onNameReply(sd_bus_message* reply, void* userdata, sd_bus_error* /*error*/) {
  MprisService& service = serviceOf(userdata);
  uint32_t answer = 0;
  const SdBusLibrary& sd = service.sd_;
  const bool granted = !sd.sd_bus_message_is_method_error(reply, nullptr) &&
                       sd.sd_bus_message_read(reply, "u", &answer) >= 0 &&
                       (answer == kPrimaryOwner || answer == kAlreadyOwner);
  // An error reply, an unreadable answer and any other code all count as a refusal. The flag
  // allows one fallback: if the instance name is refused as well, busName_ stays empty and the
  // objects remain registered.
  if (granted) {
    service.busName_ = service.requestedName_;
  } else if (!service.triedInstanceName_) {
    // Another player (started with --new-instance) has the name.
    service.triedInstanceName_ = true;
    service.requestName(instanceBusName(getpid()));
  }
  return 0;
}

void MprisService::afterPass() {
  const Clock::time_point now = Clock::now();
  if (now < nextLook_) return;
  // Counted from this look and not from the time it was due, so a late pass is followed by a full
  // interval and missed looks are not made up. A look at 0 ms allows the next on the first pass
  // from 100 ms on.
  nextLook_ = now + kLookInterval;
  publishChanges();
}

void MprisService::onDisconnected() {
  // Released in the reverse of the order in which offer() made them. The empty busName_ then shows
  // that no name is held.
  nameRequest_.reset();
  playerObject_.reset();
  rootObject_.reset();
  busName_.clear();
}

void MprisService::publishChanges() {
  // Read once, with the time taken right after, so that all comparisons below and the stored
  // snapshot speak of the same moment.
  const MediaState now = controls_.state();
  const Clock::time_point at = Clock::now();
  // The first look has nothing to compare with: it records the state and signals nothing.
  if (published_) {
    const MediaState& before = *published_;
    std::vector<const char*> changed;
    if (now.status != before.status) changed.push_back("PlaybackStatus");
    if (!sameMetadata(now, before)) changed.push_back("Metadata");
    if (now.volume != before.volume) changed.push_back("Volume");
    // These four all answer with hasTracks in getPlayerProperty(), so they change together.
    if (now.hasTracks != before.hasTracks) {
      for (const char* name : {"CanGoNext", "CanGoPrevious", "CanPlay", "CanPause"}) changed.push_back(name);
    }
    if (now.canSeek != before.canSeek) changed.push_back("CanSeek");
    if (!changed.empty()) {
      // The list must end in a null pointer. It carries names only: sd-bus fetches the values
      // through getPlayerProperty(), so each name has to be a property marked EMITS_CHANGE in
      // kPlayer.
      changed.push_back(nullptr);
      (void)sd_.sd_bus_emit_properties_changed_strv(session_.bus(), kObjectPath, kPlayerInterface,
                                                const_cast<char**>(changed.data()));
    }
    // Where playing on from the last look would have led.
    const double elapsed = std::chrono::duration<double>(at - publishedAt_).count();
    // Playing at 10.0 s and looked at 0.1 s later, the track should stand at 10.1 s: 10.2 passes
    // quietly, 25.0 is a seek. When it was not playing, 10.0 is expected. A pause between the
    // looks shifts this by no more than the time elapsed, far less than the threshold at the usual
    // interval.
    const double expected = before.positionSeconds + (before.status == PlaybackStatus::Playing ? elapsed : 0.0);
    const bool sameTrack = now.hasTracks && before.hasTracks && now.trackIndex == before.trackIndex;
    // A move to another track is told through Metadata, not as a seek, and a negative position is
    // an unknown one that cannot be compared.
    if (sameTrack && now.positionSeconds >= 0.0 && before.positionSeconds >= 0.0 &&
        std::abs(now.positionSeconds - expected) > kSeekThresholdSeconds) {
      (void)sd_.sd_bus_emit_signal(session_.bus(), kObjectPath, kPlayerInterface, "Seeked", "x",
                               microseconds(now.positionSeconds));
    }
  }
  // Replaced at every look, so small deviations are measured from one look to the next and do not
  // add up to a false seek.
  published_ = now;
  publishedAt_ = at;
}

// Callers pass the state read after seekTo(), so clients hear the position the player reports and
// not the one asked for.
void MprisService::announceSeek(const MediaState& state) {
  (void)sd_.sd_bus_emit_signal(session_.bus(), kObjectPath, kPlayerInterface, "Seeked", "x",
                           microseconds(state.positionSeconds));
  // The jump is told: the next look starts from here.
  published_ = state;
  // Must go with the new position: with the old time, the next look would add the time since the
  // previous look to the place just reached and expect too much.
  publishedAt_ = Clock::now();
}

// --- Properties -----------------------------------------------------------------

int MprisService::getRootProperty(sd_bus* /*bus*/, const char* /*path*/, const char* /*interface*/,
                                  const char* property, sd_bus_message* reply, void* userdata,
                                  sd_bus_error* /*error*/) {
  const MprisService& service = serviceOf(userdata);
  const SdBusLibrary& sd = service.sd_;
  // Names not matched below reach the last line, where "as" with a count of 0 writes an empty
  // array. A property added to kRoot with another type needs a line of its own here.
  const std::string_view name = property;
  if (same(name, "CanQuit") || same(name, "CanRaise")) return sd.sd_bus_message_append(reply, "b", 1);
  if (same(name, "HasTrackList")) return sd.sd_bus_message_append(reply, "b", 0);
  if (same(name, "Identity")) return sd.sd_bus_message_append(reply, "s", kIdentity);
  if (same(name, "DesktopEntry")) return sd.sd_bus_message_append(reply, "s", service.desktopEntry_.c_str());
  // SupportedUriSchemes, SupportedMimeTypes: the player opens nothing it is sent.
  return sd.sd_bus_message_append(reply, "as", 0);
}

int MprisService::getPlayerProperty(sd_bus* /*bus*/, const char* /*path*/, const char* /*interface*/,
                                    const char* property, sd_bus_message* reply, void* userdata,
                                    sd_bus_error* /*error*/) {
  const MprisService& service = serviceOf(userdata);
  const SdBusLibrary& sd = service.sd_;
  // Taken anew for every property read, so a client gets the present value and not the snapshot
  // last published. A name without a line of its own ends in the boolean at the bottom.
  const MediaState state = service.controls_.state();
  const std::string_view name = property;
  if (same(name, "PlaybackStatus")) return sd.sd_bus_message_append(reply, "s", statusText(state.status));
  if (same(name, "Rate") || same(name, "MinimumRate") || same(name, "MaximumRate")) {
    // The literal has to be a double: "d" takes one from the varargs, and a plain 1 would be
    // passed as an int.
    return sd.sd_bus_message_append(reply, "d", 1.0);
  }
  if (same(name, "Metadata")) return appendMetadata(sd, reply, state);
  // The player counts volume in hundredths, the bus from 0.0 to 1.0: 75 is sent as 0.75.
  // setVolume() does the reverse.
  if (same(name, "Volume")) return sd.sd_bus_message_append(reply, "d", static_cast<double>(state.volume) / 100.0);
  if (same(name, "Position")) return sd.sd_bus_message_append(reply, "x", microseconds(state.positionSeconds));
  if (same(name, "CanSeek")) return sd.sd_bus_message_append(reply, "b", state.canSeek ? 1 : 0);
  if (same(name, "CanControl")) return sd.sd_bus_message_append(reply, "b", 1);
  // CanGoNext, CanGoPrevious, CanPlay, CanPause: a list to play.
  return sd.sd_bus_message_append(reply, "b", state.hasTracks ? 1 : 0);
}

int MprisService::setVolume(sd_bus* /*bus*/, const char* /*path*/, const char* /*interface*/, const char* /*property*/,
                            sd_bus_message* value, void* userdata, sd_bus_error* error) {
  const SdBusLibrary& sd = serviceOf(userdata).sd_;
  double volume = 0.0;
  const int r = sd.sd_bus_message_read(value, "d", &volume);
  if (r < 0) return r;
  // Tested before the clamp, which would let NaN through to lround(), where the result is
  // unspecified. sd_bus_error_set() returns a negative number, which makes sd-bus answer with this
  // error.
  if (std::isnan(volume)) return sd.sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "the volume is not a number");
  // Below 0 means 0; the player has no gain above its full volume.
  const double clamped = std::clamp(volume, 0.0, 1.0);
  // Rounded to the nearest step: 0.333 sets 33, and 1.4, clamped to 1.0, sets 100. Nothing is
  // signalled here; publishChanges() does that at its next look if the level differs.
  serviceOf(userdata).controls_.setVolume(static_cast<uint32_t>(std::lround(clamped * 100.0)));
  return 1;
}

// --- Methods ----------------------------------------------------------------------

int MprisService::onRootMethod(sd_bus_message* call, void* userdata, sd_bus_error* /*error*/) {
  const SdBusLibrary& sd = serviceOf(userdata).sd_;
  MediaControls& controls = serviceOf(userdata).controls_;
  const std::string_view member = sd.sd_bus_message_get_member(call);
  // Answered first: Quit ends the loop this service runs in.
  const int r = sd.sd_bus_reply_method_return(call, "");
  if (same(member, "Raise")) controls.raise();
  if (same(member, "Quit")) controls.quit();
  // Handed back only now, so a reply that failed does not keep the window from being raised or the
  // player from quitting.
  return r;
}

int MprisService::onPlayerMethod(sd_bus_message* call, void* userdata, sd_bus_error* /*error*/) {
  const SdBusLibrary& sd = serviceOf(userdata).sd_;
  MediaControls& controls = serviceOf(userdata).controls_;
  const std::string_view member = sd.sd_bus_message_get_member(call);
  // The member is one of the six names kPlayer gives this callback, so at most one test holds. The
  // reply follows the command, so a client that has its answer knows the command was passed on.
  if (same(member, "Next")) controls.next();
  if (same(member, "Previous")) controls.previous();
  if (same(member, "Pause")) controls.pause();
  if (same(member, "PlayPause")) controls.playPause();
  if (same(member, "Stop")) controls.stop();
  if (same(member, "Play")) controls.play();
  return sd.sd_bus_reply_method_return(call, "");
}

int MprisService::onSeek(sd_bus_message* call, void* userdata, sd_bus_error* /*error*/) {
  MprisService& service = serviceOf(userdata);
  const SdBusLibrary& sd = service.sd_;
  int64_t offset = 0;
  const int r = sd.sd_bus_message_read(call, "x", &offset);
  if (r < 0) return r;
  const MediaState state = service.controls_.state();
  // The offset is relative, so without a known position there is nothing to add it to; the call
  // then does nothing but still gets its normal reply.
  if (state.canSeek && state.positionSeconds >= 0.0) {
    const double target = state.positionSeconds + static_cast<double>(offset) / 1e6;
    // Past the end is the next track; before the start is the start.
    if (target >= state.lengthSeconds) {
      service.controls_.next();
    } else {
      service.controls_.seekTo(std::max(target, 0.0));
      service.announceSeek(service.controls_.state());
    }
  }
  return sd.sd_bus_reply_method_return(call, "");
}

int MprisService::onSetPosition(sd_bus_message* call, void* userdata, sd_bus_error* /*error*/) {
  MprisService& service = serviceOf(userdata);
  const SdBusLibrary& sd = service.sd_;
  const char* track = nullptr;
  int64_t position = 0;
  // The path read here belongs to the message: it is not freed, and it must not be kept beyond
  // this call.
  const int r = sd.sd_bus_message_read(call, "ox", &track, &position);
  if (r < 0) return r;
  const MediaState state = service.controls_.state();
  // A request for another track than the current one (it changed in the
  // meantime), or a time outside it, is ignored.
  const double seconds = static_cast<double>(position) / 1e6;
  // For track index 3 the path must read /org/larkspin/track/3. Unlike in onSeek(), a time past
  // the end does not lead to the next track.
  if (state.canSeek && state.hasTracks && trackObjectPath(state.trackIndex) == track && seconds >= 0.0 &&
      seconds <= state.lengthSeconds) {
    service.controls_.seekTo(seconds);
    service.announceSeek(service.controls_.state());
  }
  // An ignored request gets the same empty reply as one carried out, so the client learns of a
  // jump from Seeked alone.
  return sd.sd_bus_reply_method_return(call, "");
}

int MprisService::onOpenUri(sd_bus_message* /*call*/, void* userdata, sd_bus_error* error) {
  // Matches the empty lists of schemes and types in getRootProperty(). The negative result becomes
  // the error reply, so no method return is sent here.
  return serviceOf(userdata).sd_.sd_bus_error_set(error, SD_BUS_ERROR_NOT_SUPPORTED,
                                                  "Larkspin plays the disk it was started on");
}

}  // namespace larkspin::mpris
