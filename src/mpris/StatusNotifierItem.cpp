/*
 * Puts the player in the desktop's tray as an object on the session bus, with its title, icon and
 * tooltip readable there and clicks and wheel turns passed to a listener or the media controls.
 * offer() registers the object and its signal matches once; show() then starts a chain of
 * asynchronous steps: own a bus name, register it with the watcher, ask whether a host is there to
 * draw it. Each reply handler starts the next step, and the flags wanted_, nameHeld_, registered_
 * and hostPresent_ record how far the chain has come. hide() and a broken connection drop the
 * calls under way, and a change of the watcher's owner sends the chain back to registration.
 */
#include "mpris/StatusNotifierItem.h"

#include "mpris/MprisNames.h"
#include "platform/Messages.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace larkspin::mpris {

namespace {

// RequestName's answers that make us the name's owner.
constexpr uint32_t kPrimaryOwner = 1;
// The answer when this connection has the name already, for example when hide() dropped an earlier
// request that the daemon still granted. The other answers, 2 (queued) and 3 (held by someone
// else), leave nameHeld_ false.
constexpr uint32_t kAlreadyOwner = 4;

constexpr const char* kBusDaemon = "org.freedesktop.DBus";
constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";
// What an item without a D-Bus menu names as its menu: hosts then ask
// ContextMenu for the item's own.
constexpr const char* kNoMenu = "/NO_DBUSMENU";

[[nodiscard]] StatusNotifierItem& itemOf(void* userdata) { return *static_cast<StatusNotifierItem*>(userdata); }

// Compares without regard to case, so "Vertical" equals "vertical". The sizes are compared first
// because std::equal is given no end for b. The casts are needed because std::tolower is undefined
// for a negative char.
[[nodiscard]] bool sameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

// Tells the listener, on leaving a handler, when what the item says about
// itself changed while it ran.
class StatusNotifierItem::ChangeNotice {
 public:
  // Takes the state before the handler touches it, so it must be constructed ahead of the first
  // change.
  explicit ChangeNotice(const StatusNotifierItem& item)
      : item_(item), shown_(item.shown()), pending_(item.pending()) {}
  ChangeNotice(const ChangeNotice&) = delete;
  ChangeNotice& operator=(const ChangeNotice&) = delete;
  // Only a net change is told, and at most once. In onNameReply a granted name empties nameCall_
  // and fills registerCall_: pending() is true before and after, so the listener hears nothing.
  // Locals declared after the notice are destroyed first, so the listener runs when the handler's
  // work is done.
  ~ChangeNotice() {
    if (item_.listener_ != nullptr && (item_.shown() != shown_ || item_.pending() != pending_)) {
      item_.listener_->onTrayStateChanged();
    }
  }

 private:
  // A reference, so the destructor reads the item's new state and compares it with the two copies
  // below.
  const StatusNotifierItem& item_;
  bool shown_;
  bool pending_;
};

// The object is registered here, but no name is requested until show(). An item that fails offer()
// is destroyed without having been added as a client; its removeClient() call then finds nothing
// to erase.
std::unique_ptr<StatusNotifierItem> StatusNotifierItem::open(SessionBus& bus, MediaControls& controls,
                                                             std::span<const Surface> pictures, std::string id) {
  if (!bus.connected()) return nullptr;
  std::unique_ptr<StatusNotifierItem> item(new StatusNotifierItem(bus, controls, pictures, std::move(id)));
  if (!item->offer()) return nullptr;
  bus.addClient(*item);
  return item;
}

// ownSlot() is given sd_, so sd_ must stay declared ahead of the slots: members are initialised in
// declaration order. The process id makes the bus name unique, for example "-1234-1" after the
// interface name for process 1234.
StatusNotifierItem::StatusNotifierItem(SessionBus& bus, MediaControls& controls, std::span<const Surface> pictures,
                                       std::string id)
    : session_(bus),
      sd_(bus.sd()),
      controls_(controls),
      pixmaps_(iconPixmaps(pictures)),
      id_(std::move(id)),
      busName_(std::string(kItemInterface) + '-' + std::to_string(getpid()) + "-1"),
      object_(ownSlot(sd_, nullptr)),
      ownerMatch_(ownSlot(sd_, nullptr)),
      hostRegisteredMatch_(ownSlot(sd_, nullptr)),
      hostUnregisteredMatch_(ownSlot(sd_, nullptr)),
      nameCall_(ownSlot(sd_, nullptr)),
      registerCall_(ownSlot(sd_, nullptr)),
      hostCall_(ownSlot(sd_, nullptr)) {}

// The session must still exist here. Once removed, the item gets no more afterPass() or
// onDisconnected() calls.
StatusNotifierItem::~StatusNotifierItem() { session_.removeClient(*this); }

// False as soon as one registration fails; open() then discards the item along with the slots it
// already holds. Title and ToolTip lack the CONST flag because show() changes them, while the
// other properties keep one value for the object's lifetime.
bool StatusNotifierItem::offer() {
  // Without its start entry: vtable() adds it. Older sd-bus headers (the
  // portable build's) leave the end entry's newer fields to their defaults.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
  static const sd_bus_vtable kItem[] = {
      SD_BUS_PROPERTY("Category", "s", getProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("Id", "s", getProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("Title", "s", getProperty, 0, 0),
      SD_BUS_PROPERTY("Status", "s", getProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("WindowId", "i", getProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("IconName", "s", getProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("IconPixmap", "a(iiay)", getProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("OverlayIconName", "s", getProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("OverlayIconPixmap", "a(iiay)", getProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("AttentionIconName", "s", getProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("AttentionIconPixmap", "a(iiay)", getProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("AttentionMovieName", "s", getProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("ToolTip", "(sa(iiay)ss)", getProperty, 0, 0),
      SD_BUS_PROPERTY("ItemIsMenu", "b", getProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("Menu", "o", getProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_METHOD("Activate", "ii", "", onMethod, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("SecondaryActivate", "ii", "", onMethod, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("ContextMenu", "ii", "", onMethod, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("Scroll", "is", "", onMethod, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_SIGNAL("NewTitle", "", 0),
      SD_BUS_SIGNAL("NewIcon", "", 0),
      SD_BUS_SIGNAL("NewAttentionIcon", "", 0),
      SD_BUS_SIGNAL("NewOverlayIcon", "", 0),
      SD_BUS_SIGNAL("NewToolTip", "", 0),
      SD_BUS_SIGNAL("NewStatus", "s", 0),
      SD_BUS_VTABLE_END};
#pragma GCC diagnostic pop
  // Kept in a member because sd-bus goes on reading the table while object_ holds the
  // registration. The offset 0 in the property entries means getProperty receives `this` unchanged
  // as its userdata.
  vtable_ = sd_.vtable(kItem);
  sd_bus* bus = session_.bus();
  sd_bus_slot* slot = nullptr;
  if (sd_.sd_bus_add_object_vtable(bus, &slot, kItemPath, kItemInterface, vtable_.data(), this) < 0) return false;
  object_.reset(slot);
  // Heard before anything is offered: the bus daemon takes our requests in
  // order, so no coming or going of the watcher falls between.
  const auto match = [&](const std::string& rule, sd_bus_message_handler_t handler, SlotPtr& held) {
    // The slot goes into its member only on success. The && chain below stops at the first match
    // that fails.
    sd_bus_slot* matchSlot = nullptr;
    if (sd_.sd_bus_add_match_async(bus, &matchSlot, rule.c_str(), handler, nullptr, this) < 0) return false;
    held.reset(matchSlot);
    return true;
  };
  // Left open after "member=" so that each rule adds its own quoted signal name. In the owner rule
  // below, arg0 narrows NameOwnerChanged to the watcher's name; without it the handler would run
  // for each name that changes hands on the bus.
  const std::string watcherSignal = std::string("type='signal',interface='") + kWatcherInterface + "',member=";
  return match(std::string("type='signal',sender='") + kBusDaemon + "',interface='" + kBusDaemon +
                   "',member='NameOwnerChanged',arg0='" + kWatcherName + "'",
               onWatcherOwner, ownerMatch_) &&
         match(watcherSignal + "'StatusNotifierHostRegistered'", onHostRegistered, hostRegisteredMatch_) &&
         match(watcherSignal + "'StatusNotifierHostUnregistered'", onHostUnregistered, hostUnregisteredMatch_);
}

// True while an answer is still awaited. This relies on each reply handler emptying its slot, and
// on a call that could not be sent leaving its slot empty.
bool StatusNotifierItem::pending() const {
  return wanted_ && session_.connected() && (nameCall_ || registerCall_ || hostCall_);
}

// The first line of the tip is the title and the rest the description: "Song\nArtist\nAlbum" gives
// "Song" and "Artist\nAlbum". Without a line break the whole text is the title. May be called
// repeatedly; later calls only update the text.
void StatusNotifierItem::show(std::string_view tip) {
  const std::string text = busText(tip);
  const size_t lineEnd = text.find('\n');
  std::string title = text.substr(0, lineEnd);
  std::string description = lineEnd == std::string::npos ? std::string() : text.substr(lineEnd + 1);
  // Compared before the moves below overwrite the old text.
  const bool newTip = title != title_ || description != description_;
  title_ = std::move(title);
  description_ = std::move(description);
  // The new text is stored by now, but without a bus wanted_ stays as it was.
  if (!session_.connected()) return;
  // The signals carry no text: a host that hears them reads Title and ToolTip again. Before
  // registration there is nobody to tell, and a host reads the current text when it first asks.
  if (newTip && registered_) {
    (void)sd_.sd_bus_emit_signal(session_.bus(), kItemPath, kItemInterface, "NewTitle", "");
    (void)sd_.sd_bus_emit_signal(session_.bus(), kItemPath, kItemInterface, "NewToolTip", "");
  }
  // The chain is already started or finished; starting it again would register the item twice.
  if (wanted_) return;
  wanted_ = true;
  if (nameHeld_) {
    registerWithWatcher();
  } else {
    requestName();
  }
}

// Dropping the slots also drops their handlers, so a late reply cannot mark a hidden item as
// registered. The object and the matches stay, which lets show() begin again with the name
// request. No ChangeNotice is made here, so the listener is not called.
void StatusNotifierItem::hide() {
  wanted_ = false;
  registered_ = false;
  hostPresent_ = false;
  nameCall_.reset();
  registerCall_.reset();
  hostCall_.reset();
  // The watcher forgets an item whose name has gone.
  if (nameHeld_ && session_.connected()) {
    (void)sd_.sd_bus_release_name_async(session_.bus(), nullptr, busName_.c_str(), nullptr, nullptr);
  }
  // Cleared without waiting for the release to be answered. A show() straight afterwards requests
  // the name again, and the daemon handles the two requests in order.
  nameHeld_ = false;
}

void StatusNotifierItem::onDisconnected() {
  // The session still counts as connected during this call, since it closes the bus only after its
  // clients have let go. pending() turns false because the three call slots are emptied.
  const ChangeNotice notice(*this);
  nameCall_.reset();
  registerCall_.reset();
  hostCall_.reset();
  ownerMatch_.reset();
  hostRegisteredMatch_.reset();
  hostUnregisteredMatch_.reset();
  object_.reset();
  nameHeld_ = false;
  registered_ = false;
  hostPresent_ = false;
}

void StatusNotifierItem::requestName() {
  sd_bus_slot* slot = nullptr;
  // Unqueued: the name carries our process id, nobody else asks for it.
  if (sd_.sd_bus_request_name_async(session_.bus(), &slot, busName_.c_str(), 0, onNameReply, this) >= 0) {
    // If the request cannot be sent, nameCall_ stays empty and pending() stays false.
    nameCall_.reset(slot);
  }
}

// Needs the name to be held, since the name is what the watcher is given. It starts from a clean
// state: dropping hostCall_ keeps an answer about an earlier registration from setting
// hostPresent_.
void StatusNotifierItem::registerWithWatcher() {
  registered_ = false;
  hostPresent_ = false;
  hostCall_.reset();
  sd_bus_slot* slot = nullptr;
  if (sd_.sd_bus_call_method_async(session_.bus(), &slot, kWatcherName, kWatcherPath, kWatcherInterface,
                                   "RegisterStatusNotifierItem", onRegisterReply, this, "s", busName_.c_str()) >= 0) {
    registerCall_.reset(slot);
  }
}

// Reads the property through the standard Get call, whose two strings are the interface and the
// property. A newer question replaces the slot of an older one, so only the latest answer counts.
void StatusNotifierItem::askForHost() {
  sd_bus_slot* slot = nullptr;
  if (sd_.sd_bus_call_method_async(session_.bus(), &slot, kWatcherName, kWatcherPath, kPropertiesInterface, "Get",
                                   onHostReply, this, "ss", kWatcherInterface,
                                   "IsStatusNotifierHostRegistered") >= 0) {
    hostCall_.reset(slot);
  }
}

// wanted_ and nameHeld_ are left alone: the bus name outlives the watcher, so a new watcher needs
// only a registration.
void StatusNotifierItem::lostWatcher() {
  registerCall_.reset();
  hostCall_.reset();
  registered_ = false;
  hostPresent_ = false;
}

int StatusNotifierItem::onNameReply(sd_bus_message* reply, void* userdata, sd_bus_error* /*error*/) {
  StatusNotifierItem& item = itemOf(userdata);
  const ChangeNotice notice(item);
  // Moving the slot out empties nameCall_, so pending() no longer counts this call, yet keeps the
  // slot alive until the handler returns. The other reply handlers do the same.
  const SlotPtr done = std::move(item.nameCall_);
  uint32_t answer = 0;
  // The error check comes first because an error reply carries no "u" to read. A failed read also
  // counts as not holding the name.
  item.nameHeld_ = !item.sd_.sd_bus_message_is_method_error(reply, nullptr) &&
                   item.sd_.sd_bus_message_read(reply, "u", &answer) >= 0 &&
                   (answer == kPrimaryOwner || answer == kAlreadyOwner);
  if (item.nameHeld_ && item.wanted_) item.registerWithWatcher();
  return 0;
}

int StatusNotifierItem::onRegisterReply(sd_bus_message* reply, void* userdata, sd_bus_error* /*error*/) {
  StatusNotifierItem& item = itemOf(userdata);
  const ChangeNotice notice(item);
  const SlotPtr done = std::move(item.registerCall_);
  // No watcher on the bus (ServiceUnknown) or one that refused: not shown;
  // a watcher that starts later is heard of through NameOwnerChanged.
  item.registered_ = !item.sd_.sd_bus_message_is_method_error(reply, nullptr);
  // Registration alone does not prove that anything draws the icon. hostCall_ takes over from
  // registerCall_ here, so pending() stays true between the two steps.
  if (item.registered_) item.askForHost();
  return 0;
}

int StatusNotifierItem::onHostReply(sd_bus_message* reply, void* userdata, sd_bus_error* /*error*/) {
  StatusNotifierItem& item = itemOf(userdata);
  const ChangeNotice notice(item);
  const SlotPtr done = std::move(item.hostCall_);
  const SdBusLibrary& sd = item.sd_;
  // An int and not a bool, because sd-bus writes a whole int for type "b".
  int present = 0;
  if (sd.sd_bus_message_is_method_error(reply, nullptr)) {
    // A watcher that keeps no such property took the item all the same:
    // it is taken to show it.
    present = 1;
  } else if (sd.sd_bus_message_enter_container(reply, 'v', "b") <= 0 ||
             sd.sd_bus_message_read(reply, "b", &present) < 0) {
    // Get wraps its answer in a variant. One that holds something other than a boolean, or cannot
    // be read, counts as no host.
    present = 0;
  }
  item.hostPresent_ = present != 0;
  return 0;
}

int StatusNotifierItem::onWatcherOwner(sd_bus_message* signal, void* userdata, sd_bus_error* /*error*/) {
  StatusNotifierItem& item = itemOf(userdata);
  const ChangeNotice notice(item);
  const char* name = nullptr;
  const char* oldOwner = nullptr;
  const char* newOwner = nullptr;
  if (item.sd_.sd_bus_message_read(signal, "sss", &name, &oldOwner, &newOwner) < 0) return 0;
  // Gone, or owned anew (a panel restarted): either way the old watcher's
  // list has gone with it.
  item.lostWatcher();
  // An empty new owner means the watcher has left, and the item waits for the next one. A name
  // such as ":1.52" means a watcher is there, and the item registers again if it is wanted and has
  // its name.
  if (newOwner != nullptr && *newOwner != '\0' && item.wanted_ && item.nameHeld_) item.registerWithWatcher();
  return 0;
}

int StatusNotifierItem::onHostRegistered(sd_bus_message* /*signal*/, void* userdata, sd_bus_error* /*error*/) {
  StatusNotifierItem& item = itemOf(userdata);
  const ChangeNotice notice(item);
  // Ignored before registration, because onRegisterReply asks for the host anyway.
  if (item.registered_) {
    // The signal is newer than the question under way, whose answer could otherwise set
    // hostPresent_ back to false.
    item.hostCall_.reset();
    item.hostPresent_ = true;
  }
  return 0;
}

int StatusNotifierItem::onHostUnregistered(sd_bus_message* /*signal*/, void* userdata, sd_bus_error* /*error*/) {
  StatusNotifierItem& item = itemOf(userdata);
  // hostPresent_ keeps its value until the answer arrives, so the item does not flicker to hidden
  // while a second host remains.
  const ChangeNotice notice(item);
  // Another host may still be there: ask.
  if (item.registered_) item.askForHost();
  return 0;
}

// --- What the host reads ----------------------------------------------------------

int StatusNotifierItem::appendPixmaps(sd_bus_message* reply) const {
  // r carries the first error through: once it is negative the remaining steps are skipped, and
  // sd-bus gets it back as the result of the property read. With no pixmaps the reply is an empty
  // array, which is still valid.
  int r = sd_.sd_bus_message_open_container(reply, 'a', "(iiay)");
  for (const IconPixmap& pixmap : pixmaps_) {
    if (r >= 0) r = sd_.sd_bus_message_open_container(reply, 'r', "iiay");
    if (r >= 0) r = sd_.sd_bus_message_append(reply, "ii", pixmap.width, pixmap.height);
    if (r >= 0) r = sd_.sd_bus_message_append_array(reply, 'y', pixmap.argb.data(), pixmap.argb.size());
    if (r >= 0) r = sd_.sd_bus_message_close_container(reply);
  }
  if (r >= 0) r = sd_.sd_bus_message_close_container(reply);
  return r;
}

int StatusNotifierItem::appendToolTip(sd_bus_message* reply) const {
  // (icon name, icon pixmaps, title, text): the item's own icon stands.
  int r = sd_.sd_bus_message_open_container(reply, 'r', "sa(iiay)ss");
  // The empty name and the empty array must still be written, since the signature fixes the order
  // and number of the fields.
  if (r >= 0) r = sd_.sd_bus_message_append(reply, "s", "");
  if (r >= 0) r = sd_.sd_bus_message_open_container(reply, 'a', "(iiay)");
  if (r >= 0) r = sd_.sd_bus_message_close_container(reply);
  if (r >= 0) r = sd_.sd_bus_message_append(reply, "ss", title_.c_str(), description_.c_str());
  if (r >= 0) r = sd_.sd_bus_message_close_container(reply);
  return r;
}

int StatusNotifierItem::getProperty(sd_bus* /*bus*/, const char* /*path*/, const char* /*interface*/,
                                    const char* property, sd_bus_message* reply, void* userdata,
                                    sd_bus_error* /*error*/) {
  // Serves all the properties in the table. The type appended must match the signature given
  // there, or the reply is malformed.
  const StatusNotifierItem& item = itemOf(userdata);
  const SdBusLibrary& sd = item.sd_;
  const std::string_view name = property;
  if (name == "Category") return sd.sd_bus_message_append(reply, "s", "ApplicationStatus");
  if (name == "Id") return sd.sd_bus_message_append(reply, "s", item.id_.c_str());
  if (name == "Title") return sd.sd_bus_message_append(reply, "s", item.title_.c_str());
  if (name == "Status") return sd.sd_bus_message_append(reply, "s", "Active");
  if (name == "WindowId") return sd.sd_bus_message_append(reply, "i", 0);
  if (name == "IconPixmap") return item.appendPixmaps(reply);
  if (name == "ToolTip") return item.appendToolTip(reply);
  if (name == "ItemIsMenu") return sd.sd_bus_message_append(reply, "b", 0);
  if (name == "Menu") return sd.sd_bus_message_append(reply, "o", kNoMenu);
  if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") {
    // The 0 is the array's element count, so no further arguments follow.
    return sd.sd_bus_message_append(reply, "a(iiay)", 0);
  }
  // IconName (the pixmaps are the icon: a disk's player brings no theme
  // icon), OverlayIconName, AttentionIconName, AttentionMovieName.
  return sd.sd_bus_message_append(reply, "s", "");
}

// --- What the host asks -------------------------------------------------------------

int StatusNotifierItem::onMethod(sd_bus_message* call, void* userdata, sd_bus_error* /*error*/) {
  StatusNotifierItem& item = itemOf(userdata);
  const SdBusLibrary& sd = item.sd_;
  const std::string_view member = sd.sd_bus_message_get_member(call);
  int32_t x = 0;
  int32_t y = 0;
  int32_t delta = 0;
  const char* orientation = nullptr;
  // Scroll carries a number and a string, the other three methods a pair of coordinates. Reading
  // with the wrong signature would fail.
  const int r = member == "Scroll" ? sd.sd_bus_message_read(call, "is", &delta, &orientation)
                                   : sd.sd_bus_message_read(call, "ii", &x, &y);
  // A negative result makes sd-bus answer the caller with an error, so nothing has been replied
  // yet at this point.
  if (r < 0) return r;
  // Answered first: what follows may hide the window or open a menu.
  const int replied = sd.sd_bus_reply_method_return(call, "");
  Listener* listener = item.listener_;
  // Goes straight to the controls, so it works without a listener. The other methods are then
  // answered but have no effect.
  if (member == "SecondaryActivate") {
    item.controls_.playPause();
  } else if (listener == nullptr) {
    return replied;
  } else if (member == "Activate") {
    listener->onTrayActivate();
  } else if (member == "ContextMenu") {
    // The host's coordinates are passed on as they came.
    listener->onTrayContextMenu({x, y});
  } else if (member == "Scroll" && orientation != nullptr && sameText(orientation, "vertical")) {
    // The host's delta is in the wheel's units (kWheelDelta a notch) already.
    listener->onTrayScroll(delta);
  }
  return replied;
}

}  // namespace larkspin::mpris
