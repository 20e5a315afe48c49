// The StatusNotifierItem on a real session bus (each test runs under its own
// dbus-run-session), with a StatusNotifierWatcher of the test's own on its
// client connection, as a panel's would be: registration, the watcher
// coming and going, what a host reads and what it asks.
#include "mpris/BusTestSupport.h"
#include "mpris/IconPixmaps.h"
#include "mpris/SdBusLibrary.h"
#include "mpris/SessionBus.h"
#include "mpris/StatusNotifierItem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace larkspin::mpris {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::ClientBusPtr;
using testing::ClientSlotPtr;
using testing::FakeControls;
using testing::MessagePtr;
using testing::TestLoop;

// Records what the item tells its listener. Scrolls and menu points are kept in order of arrival
// with their values, so a test can compare them whole. The tests hold changes only to a lower
// bound or to an earlier count, so the item may report more than once for one change.
class RecordingListener final : public BusTrayIcon::Listener {
 public:
  int activations = 0;
  int changes = 0;
  std::vector<int32_t> scrolls;
  std::vector<ScreenPoint> menus;

  void onTrayActivate() override { ++activations; }
  void onTrayScroll(int32_t rotation) override { scrolls.push_back(rotation); }
  void onTrayContextMenu(ScreenPoint at) override { menus.push_back(at); }
  void onTrayStateChanged() override { ++changes; }
};

// A panel's watcher, with a host or without: takes the watcher's name on the
// test's client connection and keeps the items registered with it.
class FakeWatcher {
 public:
  // The object goes on the bus before the name is requested, so whoever reacts to the name's
  // appearance finds the watcher ready to answer. Both callbacks get this as their userdata, the
  // property one because its offset is 0, so the watcher must stay at one address while the object
  // is registered.
  FakeWatcher(sd_bus* bus, bool withHost) : hostPresent(withHost), bus_(bus) {
    // Static because sd-bus keeps using the table after the call that adds it.
    static const sd_bus_vtable kVtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("RegisterStatusNotifierItem", "s", "", onRegister, 0),
        SD_BUS_PROPERTY("IsStatusNotifierHostRegistered", "b", getHost, 0, 0),
        SD_BUS_SIGNAL("StatusNotifierHostRegistered", "", 0),
        SD_BUS_VTABLE_END};
    sd_bus_slot* slot = nullptr;
    EXPECT_GE(sd_bus_add_object_vtable(bus_, &slot, kWatcherPath, kWatcherInterface, kVtable, this), 0);
    object_.reset(slot);
    EXPECT_GE(sd_bus_request_name(bus_, kWatcherName, 0), 0);
  }
  // A copy would release the same name a second time, and the callbacks would still reach only the
  // original.
  FakeWatcher(const FakeWatcher&) = delete;
  FakeWatcher& operator=(const FakeWatcher&) = delete;
  // A panel quitting: its name goes.
  ~FakeWatcher() {
    (void)sd_bus_release_name(bus_, kWatcherName);
    (void)sd_bus_flush(bus_);
  }

  // The flag is set before the signal goes out, so a client that answers the signal by reading the
  // property already gets true.
  void announceHost() {
    hostPresent = true;
    EXPECT_GE(sd_bus_emit_signal(bus_, kWatcherPath, kWatcherInterface, "StatusNotifierHostRegistered", ""), 0);
  }

  // The service arguments in order of arrival, repeats kept, so a match on exactly one name also
  // shows that nothing registered twice.
  std::vector<std::string> registered;
  bool hostPresent;

 private:
  static int onRegister(sd_bus_message* call, void* userdata, sd_bus_error* /*error*/) {
    const char* service = nullptr;
    // The string belongs to the message; emplace_back makes the copy that outlives the call. The
    // caller gets an empty reply even when the argument can't be read.
    if (sd_bus_message_read(call, "s", &service) >= 0) static_cast<FakeWatcher*>(userdata)->registered.emplace_back(service);
    return sd_bus_reply_method_return(call, "");
  }
  static int getHost(sd_bus* /*bus*/, const char* /*path*/, const char* /*interface*/, const char* /*property*/,
                     sd_bus_message* reply, void* userdata, sd_bus_error* /*error*/) {
    // sd-bus takes a boolean as an int in its variable arguments, hence 1 or 0.
    return sd_bus_message_append(reply, "b", static_cast<FakeWatcher*>(userdata)->hostPresent ? 1 : 0);
  }

  sd_bus* bus_;
  ClientSlotPtr object_;
};

// The outcome of one call. error stays empty on success and otherwise holds the D-Bus error name;
// message is null until an answer has come.
struct Reply {
  bool done = false;
  std::string error;
  MessagePtr message;
};

// Error replies come through here as well, so done means answered, not succeeded. The extra
// reference keeps the message readable after the callback returns, when sd-bus drops its own.
int storeReply(sd_bus_message* m, void* userdata, sd_bus_error* /*error*/) {
  auto& reply = *static_cast<Reply*>(userdata);
  reply.done = true;
  if (const sd_bus_error* e = sd_bus_message_get_error(m)) reply.error = e->name;
  reply.message.reset(sd_bus_message_ref(m));
  return 0;
}

// The counter is the caller's and must outlive the match that points at it.
int countSignal(sd_bus_message* /*m*/, void* userdata, sd_bus_error* /*error*/) {
  ++*static_cast<int*>(userdata);
  return 0;
}

// Square pictures of one colour, straight alpha, as the program's icons are.
Surface picture(int32_t side, uint32_t pixel) {
  Surface surface;
  EXPECT_TRUE(surface.makeBackBuffer(side, side));
  std::fill(surface.pixels().begin(), surface.pixels().end(), pixel);
  return surface;
}

// The item and the test's client each have their own connection, so what they say to each other
// really crosses the bus. Both are served from the one loop, and neither hears anything until a
// test spins it.
class StatusNotifierItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Checked first because the session below dereferences the table. A failed assertion here also
    // keeps the test body from running.
    ASSERT_NE(SdBusLibrary::system().library, nullptr) << SdBusLibrary::system().problem;
    sd_bus* bus = nullptr;
    ASSERT_GE(sd_bus_open_user(&bus), 0) << "no session bus: run under dbus-run-session";
    client_.reset(bus);
    session = SessionBus::open(*SdBusLibrary::system().library, loop);
    ASSERT_NE(session, nullptr);
    // Three sides only, while a host is expected to find six, so the others have to be made from
    // these. One flat colour lets the first pixel be checked at every side.
    pictures.push_back(picture(48, 0xFF336699));
    pictures.push_back(picture(32, 0xFF336699));
    pictures.push_back(picture(16, 0xFF336699));
    item = StatusNotifierItem::open(*session, controls, pictures, "org.example.larkspin");
    ASSERT_NE(item, nullptr);
    item->setListener(&listener);
  }

  sd_bus* client() { return client_.get(); }

  // Serves the client's connection along with the loop until done holds; false means it never did.
  // A fake watcher's callbacks run only in here.
  bool spinUntil(const std::function<bool()>& done) { return loop.spin(client(), done); }

  // Shows the item and waits for the desktop's answer.
  void showAndSettle(const char* tip = "Larkspin[one]\nhttps://larkspin.example.org/larkspin") {
    item->show(tip);
    ASSERT_TRUE(spinUntil([&] { return !item->pending(); })) << "the desktop never answered";
  }

  // The arguments go straight into a C variable argument list, so each must already have the C
  // type its letter in types asks for: int for i, const char* for s.
  template <typename... Args>
  Reply call(const char* destination, const char* path, const char* interface, const char* member,
             const char* types, Args... args) {
    // The call is asynchronous because the item answers from this same loop: a blocking call would
    // wait for a reply that nobody is serving. The slot's owner is declared after reply and so
    // goes first, which keeps a late answer from writing to a reply that is gone.
    Reply reply;
    sd_bus_slot* slot = nullptr;
    EXPECT_GE(sd_bus_call_method_async(client(), &slot, destination, path, interface, member, storeReply, &reply,
                                       types, args...),
              0);
    const ClientSlotPtr pending(slot);
    EXPECT_TRUE(spinUntil([&] { return reply.done; })) << member << " got no answer";
    return reply;
  }
  template <typename... Args>
  Reply itemCall(const char* member, const char* types, Args... args) {
    return call(item->busName().c_str(), kItemPath, kItemInterface, member, types, args...);
  }
  // A property of the item, its variant entered.
  Reply property(const char* name, const char* type) {
    Reply reply = call(item->busName().c_str(), kItemPath, "org.freedesktop.DBus.Properties", "Get", "ss",
                       kItemInterface, name);
    EXPECT_TRUE(reply.error.empty()) << name << ": " << reply.error;
    if (reply.message) {
      // Get wraps the value in a variant. Entering it here leaves the read position on the value
      // itself, so callers read with the property's own type.
      EXPECT_GT(sd_bus_message_enter_container(reply.message.get(), 'v', type), 0) << name;
    }
    return reply;
  }
  // Reads string-like properties, s or o, by the first letter of type. The text lies inside the
  // message and is copied into the result before the reply is released. A failed read gives an
  // empty string too, but with a failure recorded.
  std::string text(const char* name, const char* type = "s") {
    Reply reply = property(name, type);
    const char* value = nullptr;
    if (reply.message) {
      EXPECT_GE(sd_bus_message_read_basic(reply.message.get(), type[0], &value), 0) << name;
    }
    return value != nullptr ? value : "";
  }
  bool nameOwned(const std::string& name) {
    Reply reply = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner", "s",
                       name.c_str());
    // An int, not a bool, since sd-bus writes a boolean as a whole int. It starts at 0, so no
    // answer counts as not owned.
    int owned = 0;
    if (reply.message) {
      EXPECT_GE(sd_bus_message_read(reply.message.get(), "b", &owned), 0);
    }
    return owned != 0;
  }

  // Members are destroyed from the last to the first: the item goes before the session it was
  // opened on and before the pictures, listener and controls it was given.
  FakeControls controls;
  TestLoop loop;
  RecordingListener listener;
  std::vector<Surface> pictures;
  std::unique_ptr<SessionBus> session;
  std::unique_ptr<StatusNotifierItem> item;

 private:
  ClientBusPtr client_;
};

TEST_F(StatusNotifierItemTest, WithoutAWatcherTheIconIsSoonKnownNotToShow) {
  item->show("Larkspin[one]\nhttps://larkspin.example.org/larkspin");
  EXPECT_TRUE(item->pending()) << "until the desktop answers, nothing else should be put up";
  ASSERT_TRUE(spinUntil([&] { return !item->pending(); }));
  EXPECT_FALSE(item->shown());
  EXPECT_GE(listener.changes, 1) << "the answer is told, so the backend can put up its own icon";
}

TEST_F(StatusNotifierItemTest, AWatcherWithAHostShowsTheItem) {
  FakeWatcher watcher(client(), true);
  showAndSettle();
  EXPECT_TRUE(item->shown());
  EXPECT_THAT(watcher.registered, ElementsAre(item->busName()));
  // The name carries this process's id: process 4321 gives org.kde.StatusNotifierItem-4321-1.
  EXPECT_EQ(item->busName(), "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1");
  EXPECT_GE(listener.changes, 1);
}

TEST_F(StatusNotifierItemTest, AHostReadsTheIconsTheTipAndTheWayToTheMenu) {
  FakeWatcher watcher(client(), true);
  showAndSettle();
  EXPECT_EQ(text("Id"), "org.example.larkspin");
  EXPECT_EQ(text("Category"), "ApplicationStatus");
  EXPECT_EQ(text("Status"), "Active");
  // The tip's first line is the title; the line after the break comes back below as the tooltip's
  // body.
  EXPECT_EQ(text("Title"), "Larkspin[one]");
  EXPECT_EQ(text("IconName"), "") << "the pixmaps are the icon";
  EXPECT_EQ(text("Menu", "o"), "/NO_DBUSMENU") << "no D-Bus menu: hosts ask ContextMenu";

  Reply tip = property("ToolTip", "(sa(iiay)ss)");
  ASSERT_TRUE(tip.message);
  sd_bus_message* m = tip.message.get();
  const char* iconName = nullptr;
  const char* title = nullptr;
  const char* body = nullptr;
  ASSERT_GT(sd_bus_message_enter_container(m, 'r', "sa(iiay)ss"), 0);
  ASSERT_GE(sd_bus_message_read(m, "s", &iconName), 0);
  // The tooltip's fields are read strictly in order, so the pictures must be stepped over to reach
  // the title and the body.
  ASSERT_GE(sd_bus_message_skip(m, "a(iiay)"), 0);
  ASSERT_GE(sd_bus_message_read(m, "ss", &title, &body), 0);
  EXPECT_STREQ(title, "Larkspin[one]");
  EXPECT_STREQ(body, "https://larkspin.example.org/larkspin");

  // side -> (bytes, first pixel as A R G B)
  std::map<int32_t, std::pair<size_t, std::vector<uint8_t>>> pixmaps;
  Reply icon = property("IconPixmap", "a(iiay)");
  ASSERT_TRUE(icon.message);
  m = icon.message.get();
  ASSERT_GT(sd_bus_message_enter_container(m, 'a', "(iiay)"), 0);
  // Entering gives 0 at the end of the array, which ends the loop.
  while (sd_bus_message_enter_container(m, 'r', "iiay") > 0) {
    int32_t width = 0;
    int32_t height = 0;
    const void* bytes = nullptr;
    size_t size = 0;
    ASSERT_GE(sd_bus_message_read(m, "ii", &width, &height), 0);
    ASSERT_GE(sd_bus_message_read_array(m, 'y', &bytes, &size), 0);
    EXPECT_EQ(width, height);
    const auto* first = static_cast<const uint8_t*>(bytes);
    // The bytes belong to the message, so the first pixel is copied out; the minimum keeps a
    // picture shorter than four bytes from being read past its end.
    pixmaps[width] = {size, std::vector<uint8_t>(first, first + std::min<size_t>(size, 4))};
    ASSERT_GE(sd_bus_message_exit_container(m), 0);
  }
  for (const int32_t side : {16, 22, 24, 32, 48, 64}) {
    ASSERT_TRUE(pixmaps.contains(side)) << side;
    // Four bytes a pixel with no padding between rows: side 22 gives 22 * 22 * 4 = 1936.
    EXPECT_EQ(pixmaps[side].first, static_cast<size_t>(side * side * 4)) << side;
    // The pixel 0xFF336699 must arrive as FF 33 66 99; copied straight from a little-endian
    // machine's memory it would be 99 66 33 FF.
    EXPECT_THAT(pixmaps[side].second, ElementsAre(0xFF, 0x33, 0x66, 0x99)) << side << ": ARGB in network order";
  }
}

TEST_F(StatusNotifierItemTest, ANewTipIsAnnounced) {
  FakeWatcher watcher(client(), true);
  showAndSettle();
  int newToolTips = 0;
  sd_bus_slot* slot = nullptr;
  // The match is in place when this returns, so the signal from the next show can't slip by.
  ASSERT_GE(sd_bus_match_signal(client(), &slot, nullptr, kItemPath, kItemInterface, "NewToolTip", countSignal,
                                &newToolTips),
            0);
  const ClientSlotPtr match(slot);
  item->show("Another disk\nhttps://example.org/");
  ASSERT_TRUE(spinUntil([&] { return newToolTips > 0; }));
  EXPECT_EQ(text("Title"), "Another disk");
  item->show("Another disk\nhttps://example.org/");
  EXPECT_THAT(watcher.registered, ElementsAre(item->busName())) << "a second show is no second registration";
}

TEST_F(StatusNotifierItemTest, TheWatcherComingAndGoingMovesTheIcon) {
  showAndSettle();
  ASSERT_FALSE(item->shown());
  const int before = listener.changes;
  {
    // A panel starts after the player.
    FakeWatcher watcher(client(), true);
    ASSERT_TRUE(spinUntil([&] { return item->shown(); })) << "the item never registered with the new watcher";
    EXPECT_THAT(watcher.registered, ElementsAre(item->busName()));
    EXPECT_GT(listener.changes, before);
  }
  // It quits.
  const int shownChanges = listener.changes;
  // The old watcher released its name at the end of the block, but the item hears of it only while
  // the loop spins, so the count taken above is still from before the loss.
  ASSERT_TRUE(spinUntil([&] { return !item->shown(); }));
  EXPECT_GT(listener.changes, shownChanges) << "the loss is told, so the backend's own icon can come back";
  // It restarts.
  FakeWatcher again(client(), true);
  ASSERT_TRUE(spinUntil([&] { return item->shown(); }));
  // The new watcher starts with an empty list, so this name can only come from a fresh
  // registration.
  EXPECT_THAT(again.registered, ElementsAre(item->busName()));
}

TEST_F(StatusNotifierItemTest, AWatcherWithoutAHostShowsNothingUntilOneComes) {
  FakeWatcher watcher(client(), false);
  showAndSettle();
  // The item registers even though no host is there; only shown waits for one.
  EXPECT_THAT(watcher.registered, ElementsAre(item->busName()));
  EXPECT_FALSE(item->shown()) << "nobody draws the item";
  watcher.announceHost();
  ASSERT_TRUE(spinUntil([&] { return item->shown(); }));
}

TEST_F(StatusNotifierItemTest, TheHostsRequestsReachTheListenerAndTheControls) {
  FakeWatcher watcher(client(), true);
  showAndSettle();
  EXPECT_TRUE(itemCall("Activate", "ii", 10, 20).error.empty());
  EXPECT_EQ(listener.activations, 1);
  EXPECT_TRUE(itemCall("ContextMenu", "ii", 300, 20).error.empty());
  ASSERT_EQ(listener.menus.size(), 1u);
  EXPECT_EQ(listener.menus[0], (ScreenPoint{300, 20}));
  EXPECT_TRUE(itemCall("Scroll", "is", -240, "vertical").error.empty());
  // A horizontal turn is answered without an error but must leave no scroll behind.
  EXPECT_TRUE(itemCall("Scroll", "is", 120, "Horizontal").error.empty());
  EXPECT_THAT(listener.scrolls, ElementsAre(-240)) << "only the vertical wheel turns the volume";
  // Checked before SecondaryActivate, so the playPause that follows can only be that request's
  // doing.
  EXPECT_THAT(controls.calls, IsEmpty());
  EXPECT_TRUE(itemCall("SecondaryActivate", "ii", 0, 0).error.empty());
  EXPECT_THAT(controls.calls, ElementsAre("playPause"));
  EXPECT_EQ(listener.activations, 1);
}

TEST_F(StatusNotifierItemTest, HideTakesTheItemOffTheBus) {
  FakeWatcher watcher(client(), true);
  showAndSettle();
  ASSERT_TRUE(item->shown());
  // Copied before hiding, so the wait at the end asks about the very name that was owned.
  const std::string name = item->busName();
  ASSERT_TRUE(nameOwned(name));
  item->hide();
  // Both must be false at once, with no spin in between; the bus letting go of the name may take
  // longer and is waited for.
  EXPECT_FALSE(item->shown());
  EXPECT_FALSE(item->pending());
  ASSERT_TRUE(spinUntil([&] { return !nameOwned(name); })) << "the watcher forgets an item by its name going";
}

TEST(StatusNotifierItemOnABrokenBus, IsNeitherShownNorPending) {
  ASSERT_NE(SdBusLibrary::system().library, nullptr) << SdBusLibrary::system().problem;
  TestLoop loop;
  FakeControls controls;
  std::unique_ptr<SessionBus> session = SessionBus::open(*SdBusLibrary::system().library, loop);
  ASSERT_NE(session, nullptr);
  std::unique_ptr<StatusNotifierItem> item = StatusNotifierItem::open(*session, controls, {}, "x");
  ASSERT_NE(item, nullptr);
  RecordingListener listener;
  item->setListener(&listener);
  item->show("tip");
  // No spin since show, so no answer has been handled and the item is still waiting when the
  // connection is reported lost.
  item->onDisconnected();  // as the bus does when its connection breaks
  EXPECT_FALSE(item->shown());
  EXPECT_FALSE(item->pending()) << "a dead bus must not hold back the backend's own icon";
}

}  // namespace
}  // namespace larkspin::mpris
