// What the session-bus tests share: controls that record what the bus asked
// of them, the player's event loop in small, and owners for the messages
// of the tests' own client connection (which links libsystemd; the code
// under test reaches it through its loader).
#pragma once

#include "app/MediaControls.h"
#include "platform/linux/PollSource.h"

#include <poll.h>
#include <systemd/sd-bus.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace larkspin::mpris::testing {

class FakeControls final : public MediaControls {
 public:
  MediaState now;
  std::vector<std::string> calls;
  std::vector<double> seeks;
  std::vector<uint32_t> volumes;

  MediaState state() override { return now; }
  void play() override { calls.emplace_back("play"); }
  void pause() override { calls.emplace_back("pause"); }
  void playPause() override { calls.emplace_back("playPause"); }
  void stop() override { calls.emplace_back("stop"); }
  void next() override { calls.emplace_back("next"); }
  void previous() override { calls.emplace_back("previous"); }
  void seekTo(double seconds) override {
    seeks.push_back(seconds);
    now.positionSeconds = seconds;
  }
  void setVolume(uint32_t volume) override { volumes.push_back(volume); }
  void raise() override { calls.emplace_back("raise"); }
  void quit() override { calls.emplace_back("quit"); }
};

// The player's event loop in small: waits on the sources and the test's own
// client connection, and dispatches both.
class TestLoop final : public PollLoop {
 public:
  void addPollSource(PollSource& source) override { sources_.push_back(&source); }
  void removePollSource(PollSource& source) override { std::erase(sources_, &source); }
  [[nodiscard]] size_t sourceCount() const { return sources_.size(); }

  // Runs until `done`; false when it has not come within ten seconds (a
  // guard against a hang, not a measure).
  bool spin(sd_bus* client, const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > giveUp) return false;
      std::vector<pollfd> fds{{sd_bus_get_fd(client), static_cast<short>(sd_bus_get_events(client)), 0}};
      for (PollSource* source : sources_) {
        const PollSource::Request request = source->pollRequest();
        fds.push_back({request.descriptor, request.events, 0});
      }
      (void)::poll(fds.data(), fds.size(), 10);
      while (sd_bus_process(client, nullptr) > 0) {
      }
      const std::vector<PollSource*> sources = sources_;
      for (size_t i = 0; i < sources.size(); ++i) sources[i]->dispatch(fds[i + 1].revents != 0);
    }
    return true;
  }

 private:
  std::vector<PollSource*> sources_;
};

struct MessageUnref {
  void operator()(sd_bus_message* m) const { sd_bus_message_unref(m); }
};
using MessagePtr = std::unique_ptr<sd_bus_message, MessageUnref>;

struct ClientSlotUnref {
  void operator()(sd_bus_slot* slot) const { sd_bus_slot_unref(slot); }
};
using ClientSlotPtr = std::unique_ptr<sd_bus_slot, ClientSlotUnref>;

struct ClientBusUnref {
  void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
using ClientBusPtr = std::unique_ptr<sd_bus, ClientBusUnref>;

}  // namespace larkspin::mpris::testing
