// The MPRIS service on a real session bus (each test runs under its own
// dbus-run-session), driven as playerctl or a desktop widget would: method
// calls, property reads and writes, and the signals it sends. The service
// speaks through the loaded library (SdBusLibrary), as in the player; this
// program's own client links libsystemd.
#include "mpris/MprisNames.h"
#include "mpris/MprisService.h"
#include "mpris/SdBusLibrary.h"
#include "mpris/SessionBus.h"
#include "mpris/BusTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace larkspin::mpris {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::FakeControls;
using testing::MessagePtr;
using testing::TestLoop;

// Collects the answer to one method call. storeReply gets its address as user data, so it must
// stay where it is until the answer has come or the call's slot is released.
struct Reply {
  bool done = false;
  std::string error;  // the D-Bus error name, empty on success
  MessagePtr message;
};

int storeReply(sd_bus_message* m, void* userdata, sd_bus_error* /*error*/) {
  auto& reply = *static_cast<Reply*>(userdata);
  // Set for an error answer as well, so that the wait in call() ends either way.
  reply.done = true;
  // An ordinary answer gives a null pointer here, which leaves the error name empty.
  if (const sd_bus_error* e = sd_bus_message_get_error(m)) reply.error = e->name;
  // sd-bus lends the message for the length of the callback. The extra reference keeps it readable
  // afterwards, and MessagePtr gives it back.
  reply.message.reset(sd_bus_message_ref(m));
  return 0;
}

// The names of the properties in a PropertiesChanged signal.
int storeChanged(sd_bus_message* m, void* userdata, sd_bus_error* /*error*/) {
  // The signal carries an interface name, a dictionary of changed values and a list of invalidated
  // names. Reading stops after the dictionary, so a property that is merely invalidated is not
  // recorded.
  auto& names = *static_cast<std::vector<std::string>*>(userdata);
  const char* interface = nullptr;
  if (sd_bus_message_read(m, "s", &interface) < 0) return 0;
  if (sd_bus_message_enter_container(m, 'a', "{sv}") <= 0) return 0;
  // Entering gives 0 once the dictionary is used up. The value has to be skipped before the entry
  // is left, because sd-bus does not let go of a container with unread contents.
  while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
    const char* name = nullptr;
    if (sd_bus_message_read(m, "s", &name) < 0) return 0;
    names.emplace_back(name);
    (void)sd_bus_message_skip(m, "v");
    (void)sd_bus_message_exit_container(m);
  }
  return 0;
}

int storeSeeked(sd_bus_message* m, void* userdata, sd_bus_error* /*error*/) {
  int64_t position = 0;
  // The type x is a signed 64-bit number, here the new position in microseconds.
  if (sd_bus_message_read(m, "x", &position) >= 0) static_cast<std::vector<int64_t>*>(userdata)->push_back(position);
  return 0;
}

// The system's sd-bus, loaded as the player loads it (each test checks
// first that it could be).
const SdBusLibrary& sdBus() { return *SdBusLibrary::system().library; }

// Runs the service under test and a client in one thread, both driven by the same TestLoop. Tests
// change `controls.now` or send a call, spin the loop, and look at what the controls or the signal
// lists recorded.
class MprisServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come first: sdBus() dereferences this pointer, and the lines below use it.
    ASSERT_NE(SdBusLibrary::system().library, nullptr) << SdBusLibrary::system().problem;
    sd_bus* bus = nullptr;
    ASSERT_GE(sd_bus_open_user(&bus), 0) << "no session bus: run under dbus-run-session";
    client_ = ownBus(sdBus(), bus);
    // The state is filled in before the service opens, so that it finds a playing track from the
    // start: the second one, 10 seconds into 60.
    controls.now.hasTracks = true;
    controls.now.status = PlaybackStatus::Playing;
    controls.now.title = "Electro";
    controls.now.trackIndex = 1;
    controls.now.lengthSeconds = 60.0;
    controls.now.positionSeconds = 10.0;
    controls.now.canSeek = true;
    controls.now.volume = 80;
    session = SessionBus::open(sdBus(), loop);
    ASSERT_NE(session, nullptr);
    service = MprisService::open(*session, controls, "org.example.larkspin");
    ASSERT_NE(service, nullptr);
    // The name is empty until the bus has granted one, and call() needs it as the destination.
    ASSERT_TRUE(loop.spin(client(), [&] { return !service->busName().empty(); }));
    sd_bus_slot* slot = nullptr;
    // The sender is left open, so signals are matched by path, interface and member alone.
    ASSERT_GE(sd_bus_match_signal(client(), &slot, nullptr, kObjectPath, "org.freedesktop.DBus.Properties",
                                  "PropertiesChanged", storeChanged, &changed),
              0);
    changedMatch_ = ownSlot(sdBus(), slot);
    // The same variable can be filled again because ownSlot has taken over the first match.
    ASSERT_GE(
        sd_bus_match_signal(client(), &slot, nullptr, kObjectPath, kPlayerInterface, "Seeked", storeSeeked, &seeked),
        0);
    seekedMatch_ = ownSlot(sdBus(), slot);
  }

  sd_bus* client() { return client_.get(); }

  // The arguments go through C varargs to sd-bus, which trusts the type string. Each must have
  // exactly the type its letter stands for, such as a 64-bit integer for x.
  template <typename... Args>
  Reply call(const char* interface, const char* member, const char* types, Args... args) {
    Reply reply;
    sd_bus_slot* slot = nullptr;
    // Sent without blocking, because the service answers from this very thread: a blocking call
    // would wait for a reply that needs the loop to turn.
    EXPECT_GE(sd_bus_call_method_async(client(), &slot, service->busName().c_str(), kObjectPath, interface, member,
                                       storeReply, &reply, types, args...),
              0);
    // Releasing the slot on return drops a call still waiting for its answer, so storeReply cannot
    // write to `reply` after it is gone.
    const SlotPtr pending = ownSlot(sdBus(), slot);
    EXPECT_TRUE(loop.spin(client(), [&] { return reply.done; })) << member << " got no answer";
    return reply;
  }
  Reply player(const char* member) { return call(kPlayerInterface, member, nullptr); }

  // A property's value, its variant entered.
  Reply get(const char* interface, const char* property, const char* type) {
    Reply reply = call("org.freedesktop.DBus.Properties", "Get", "ss", interface, property);
    EXPECT_TRUE(reply.error.empty()) << property << ": " << reply.error;
    if (reply.message) {
      // Entering works only if the variant holds the type asked for, so this checks the property's
      // type too. The message is left positioned at the value for the caller to read.
      EXPECT_GT(sd_bus_message_enter_container(reply.message.get(), 'v', type), 0) << property;
    }
    return reply;
  }
  // T must be what sd-bus writes for the type letter. A boolean, b, is written as an int, which is
  // why the tests use read<int> for it.
  template <typename T>
  T read(const char* interface, const char* property, const char* type) {
    T value{};
    Reply reply = get(interface, property, type);
    if (reply.message) {
      EXPECT_GE(sd_bus_message_read(reply.message.get(), type, &value), 0) << property;
    }
    return value;
  }
  std::string readString(const char* interface, const char* property) {
    Reply reply = get(interface, property, "s");
    const char* text = nullptr;
    if (reply.message) {
      EXPECT_GE(sd_bus_message_read(reply.message.get(), "s", &text), 0) << property;
    }
    return text != nullptr ? text : "";  // copied while the reply lives
  }
  Reply setVolume(double volume) {
    // The variant v takes two arguments, its contents' type and then the value.
    return call("org.freedesktop.DBus.Properties", "Set", "ssv", kPlayerInterface, "Volume", "d", volume);
  }

  // The metadata as key -> value text.
  std::map<std::string, std::string> metadata() {
    // A std::map sorts by key, so the expectations list the entries alphabetically, whatever order
    // the service sent them in.
    std::map<std::string, std::string> out;
    Reply reply = get(kPlayerInterface, "Metadata", "a{sv}");
    sd_bus_message* m = reply.message.get();
    if (m == nullptr || sd_bus_message_enter_container(m, 'a', "{sv}") <= 0) return out;
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
      const char* key = nullptr;
      const char* contents = nullptr;
      (void)sd_bus_message_read(m, "s", &key);
      (void)sd_bus_message_peek_type(m, nullptr, &contents);
      (void)sd_bus_message_enter_container(m, 'v', contents);
      // The length is a number and is turned into decimal text. The others expected here are
      // strings or object paths, which sd-bus hands out alike as a char pointer, so the type's
      // letter is enough to read them.
      if (std::string_view(contents) == "x") {
        int64_t number = 0;
        (void)sd_bus_message_read(m, "x", &number);
        out[key] = std::to_string(number);
      } else {
        const char* text = nullptr;
        (void)sd_bus_message_read_basic(m, contents[0], &text);
        out[key] = text != nullptr ? text : "";
      }
      (void)sd_bus_message_exit_container(m);
      (void)sd_bus_message_exit_container(m);
    }
    return out;
  }

  // Runs the loop long enough for the service to look at the player again.
  void settle() {
    // The condition is a deadline and not an event, so the loop keeps turning for the full 300 ms,
    // well within spin's limit of ten seconds.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    (void)loop.spin(client(), [&] { return std::chrono::steady_clock::now() >= until; });
  }

  // Members are destroyed from the last to the first: the client's matches and connection, then
  // the service, then the session it was opened on, and finally the loop and the controls that
  // those two were given. Keep that order when adding one.
  FakeControls controls;
  TestLoop loop;
  std::unique_ptr<SessionBus> session;
  std::unique_ptr<MprisService> service;
  std::vector<std::string> changed;
  std::vector<int64_t> seeked;

 private:
  BusPtr client_;
  SlotPtr changedMatch_;
  SlotPtr seekedMatch_;
};

TEST_F(MprisServiceTest, NamesItselfAsTheDesktopExpects) {
  // Each test has a bus of its own, so the plain name is free.
  EXPECT_EQ(service->busName(), kBusName);
  EXPECT_EQ(readString(kRootInterface, "Identity"), "Larkspin");
  EXPECT_EQ(readString(kRootInterface, "DesktopEntry"), "org.example.larkspin");
  EXPECT_EQ(read<int>(kRootInterface, "CanQuit", "b"), 1);
  EXPECT_EQ(read<int>(kRootInterface, "CanRaise", "b"), 1);
  EXPECT_EQ(read<int>(kRootInterface, "HasTrackList", "b"), 0);
  EXPECT_EQ(read<int>(kPlayerInterface, "CanControl", "b"), 1);
  EXPECT_EQ(read<double>(kPlayerInterface, "Rate", "d"), 1.0);
}

TEST_F(MprisServiceTest, MethodsReachTheControls) {
  for (const char* member : {"Play", "Pause", "PlayPause", "Stop", "Next", "Previous"}) {
    EXPECT_TRUE(player(member).error.empty()) << member;
  }
  EXPECT_TRUE(call(kRootInterface, "Raise", nullptr).error.empty());
  EXPECT_TRUE(call(kRootInterface, "Quit", nullptr).error.empty());
  // player() and call() wait for the answer before the next call goes out, so the order recorded
  // is the order sent.
  EXPECT_THAT(controls.calls, ElementsAre("play", "pause", "playPause", "stop", "next", "previous", "raise", "quit"));
  // An unsupported method must still be answered, with an error and not with silence.
  EXPECT_EQ(call(kPlayerInterface, "OpenUri", "s", "file:///tmp/x.ogg").error,
            "org.freedesktop.DBus.Error.NotSupported");
}

TEST_F(MprisServiceTest, StatusMetadataAndPositionShowThePlayer) {
  EXPECT_EQ(readString(kPlayerInterface, "PlaybackStatus"), "Playing");
  // Changed without telling the service: the next read must give the state as it is now, not one
  // remembered from before.
  controls.now.status = PlaybackStatus::Paused;
  EXPECT_EQ(readString(kPlayerInterface, "PlaybackStatus"), "Paused");
  // Times go out in microseconds, so 10 seconds are 10,000,000. The volume of 80 below becomes
  // 0.8.
  EXPECT_EQ(read<int64_t>(kPlayerInterface, "Position", "x"), 10'000'000);
  EXPECT_EQ(read<double>(kPlayerInterface, "Volume", "d"), 0.8);
  // Album, cover and file have not been set yet, and they must be absent rather than present and
  // empty.
  EXPECT_THAT(metadata(),
              ElementsAre(std::pair<const std::string, std::string>{"mpris:length", "60000000"},
                          std::pair<const std::string, std::string>{"mpris:trackid", "/org/larkspin/track/1"},
                          std::pair<const std::string, std::string>{"xesam:title", "Electro"}));
  controls.now.title = "Caf\xE9";  // a name in an 8-bit code page
  // The bus carries UTF-8 only, so the single byte 0xE9 has to arrive as the two bytes C3 A9.
  EXPECT_EQ(metadata()["xesam:title"], "Caf\xC3\xA9");
  // The desktop's media widget names the disk and shows its cover; the
  // track's file is there for those that look it up.
  controls.now.album = "Larkspin[one]";
  controls.now.artUrl = "file:///run/user/1000/larkspin-cover-7.png";
  controls.now.url = "file:///music/1%20tone.ogg";
  std::map<std::string, std::string> withDisk = metadata();
  EXPECT_EQ(withDisk["xesam:album"], "Larkspin[one]");
  EXPECT_EQ(withDisk["mpris:artUrl"], "file:///run/user/1000/larkspin-cover-7.png");
  EXPECT_EQ(withDisk["xesam:url"], "file:///music/1%20tone.ogg");
  controls.now.album = "Caf\xE9";
  EXPECT_EQ(metadata()["xesam:album"], "Caf\xC3\xA9");
  // Nothing to play: the disk and its cover stay, the track goes.
  controls.now = MediaState{};
  controls.now.album = "Larkspin[one]";
  controls.now.artUrl = "file:///run/user/1000/larkspin-cover-7.png";
  // Set on purpose although there is no track, to show that the file's entry is left out below.
  controls.now.url = "file:///music/1%20tone.ogg";
  using Entry = std::pair<const std::string, std::string>;
  EXPECT_THAT(metadata(), ElementsAre(Entry{"mpris:artUrl", "file:///run/user/1000/larkspin-cover-7.png"},
                                      Entry{"mpris:trackid", "/org/mpris/MediaPlayer2/TrackList/NoTrack"},
                                      Entry{"xesam:album", "Larkspin[one]"}));
  controls.now = MediaState{};
  EXPECT_THAT(metadata(), ElementsAre(Entry{"mpris:trackid", "/org/mpris/MediaPlayer2/TrackList/NoTrack"}))
      << "no disk title or cover: no empty entries";
  EXPECT_EQ(read<int>(kPlayerInterface, "CanGoNext", "b"), 0);
  EXPECT_EQ(read<int>(kPlayerInterface, "CanSeek", "b"), 0);
}

TEST_F(MprisServiceTest, SeekMovesWithinTheTrackAndPastItsEndToTheNext) {
  // From 10 seconds, 5 more give 15. FakeControls moves its position along with the seek, so the
  // next step starts from 15, and 30 back would be -15, which is held at 0.
  EXPECT_TRUE(call(kPlayerInterface, "Seek", "x", int64_t{5'000'000}).error.empty());
  EXPECT_TRUE(call(kPlayerInterface, "Seek", "x", int64_t{-30'000'000}).error.empty());
  EXPECT_THAT(controls.seeks, ElementsAre(15.0, 0.0)) << "before the start is the start";
  EXPECT_THAT(controls.calls, IsEmpty());
  (void)call(kPlayerInterface, "Seek", "x", int64_t{60'000'000});
  // From 0, sixty seconds lands exactly on the end of the 60-second track, and that already counts
  // as past it.
  EXPECT_THAT(controls.calls, ElementsAre("next"));
  // The signals travel apart from the method answers, so both may not have arrived when the calls
  // return.
  EXPECT_TRUE(loop.spin(client(), [&] { return seeked.size() >= 2; }));
  EXPECT_THAT(seeked, ElementsAre(15'000'000, 0)) << "each seek is announced";

  controls.now.canSeek = false;
  (void)call(kPlayerInterface, "Seek", "x", int64_t{1'000'000});
  // The call is answered as usual but has no effect: still the two seeks from above.
  EXPECT_EQ(controls.seeks.size(), 2u);
}

TEST_F(MprisServiceTest, SetPositionActsOnlyForTheCurrentTrackAndWithinIt) {
  // Matches the track index of 1 from SetUp.
  const char* current = "/org/larkspin/track/1";
  (void)call(kPlayerInterface, "SetPosition", "ox", current, int64_t{30'000'000});
  (void)call(kPlayerInterface, "SetPosition", "ox", "/org/larkspin/track/0", int64_t{20'000'000});
  (void)call(kPlayerInterface, "SetPosition", "ox", current, int64_t{61'000'000});
  (void)call(kPlayerInterface, "SetPosition", "ox", current, int64_t{-1});
  // Of the four calls the first alone takes effect. The second names another track, 61 seconds
  // lies beyond the 60 of this one, and -1 lies before its start. Unlike Seek, a position out of
  // range is ignored and not moved to the nearest end.
  EXPECT_THAT(controls.seeks, ElementsAre(30.0));
}

TEST_F(MprisServiceTest, VolumeIsReadAndSetOnTheZeroToOneScale) {
  EXPECT_TRUE(setVolume(0.25).error.empty());
  EXPECT_TRUE(setVolume(-0.5).error.empty());
  EXPECT_TRUE(setVolume(7.0).error.empty());
  // The scale of 0 to 1 becomes 0 to 100, so 0.25 is 25. Values outside are held at the ends: -0.5
  // gives 0 and 7.0 gives 100.
  EXPECT_THAT(controls.volumes, ElementsAre(25u, 0u, 100u));
}

TEST_F(MprisServiceTest, ChangesInThePlayerAreAnnounced) {
  // Lets the service take in the state from SetUp, so that whatever it announces about that is
  // cleared away before the changes begin.
  settle();
  changed.clear();
  controls.now.trackIndex = 2;
  controls.now.title = "Next one";
  controls.now.status = PlaybackStatus::Paused;
  controls.now.volume = 40;
  // Waits for three names, not three signals, since one signal can carry several properties.
  EXPECT_TRUE(loop.spin(client(), [&] { return changed.size() >= 3; }));
  EXPECT_THAT(changed, Contains("Metadata"));
  EXPECT_THAT(changed, Contains("PlaybackStatus"));
  EXPECT_THAT(changed, Contains("Volume"));

  // The cover's file, written once the skin is loaded, is news too.
  settle();
  changed.clear();
  controls.now.artUrl = "file:///run/user/1000/larkspin-cover-7.png";
  EXPECT_TRUE(loop.spin(client(), [&] { return !changed.empty(); }));
  // The cover belongs to the metadata, so that property alone may be announced; the status and
  // volume have not moved.
  EXPECT_THAT(changed, ElementsAre("Metadata"));

  // A jump of the position (the slider, the keys) is a seek.
  settle();
  seeked.clear();
  // The player was paused above, so playing on cannot explain the step from 10 to 45 seconds.
  controls.now.positionSeconds = 45.0;
  EXPECT_TRUE(loop.spin(client(), [&] { return !seeked.empty(); }));
  EXPECT_THAT(seeked, ElementsAre(45'000'000));
  settle();
  EXPECT_EQ(seeked.size(), 1u) << "a paused player that stays put has not sought";
}

TEST_F(MprisServiceTest, ASecondPlayerTakesAnInstanceName) {
  FakeControls otherControls;
  // A connection of its own on the same loop, so the two services compete for the name as two
  // players would.
  const auto otherSession = SessionBus::open(sdBus(), loop);
  ASSERT_NE(otherSession, nullptr);
  const auto other = MprisService::open(*otherSession, otherControls, "org.example.larkspin");
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(loop.spin(client(), [&] { return !other->busName().empty(); }));
  // Both services live in this process, so the number in the name is this test's own process id.
  // The first one keeps the plain name.
  EXPECT_EQ(other->busName(), instanceBusName(getpid()));
  EXPECT_EQ(service->busName(), kBusName);
}

// Does without the fixture, whose SetUp needs a working bus.
TEST(MprisServiceWithoutABus, OpensNothing) {
  ASSERT_NE(SdBusLibrary::system().library, nullptr) << SdBusLibrary::system().problem;
  FakeControls controls;
  TestLoop loop;
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // Copied, because setenv may replace the text that getenv points to.
  const std::string saved = address != nullptr ? address : "";
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/larkspin-test-bus", 1);
  EXPECT_EQ(SessionBus::open(sdBus(), loop), nullptr);
  // A failed opening must not leave a poll source behind in the loop.
  EXPECT_EQ(loop.sourceCount(), 0u);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
}

}  // namespace
}  // namespace larkspin::mpris
