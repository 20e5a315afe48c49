// The player's one connection to the session bus, shared by everything it
// offers there (the MPRIS player, the StatusNotifierItem). The connection is
// a PollSource of the player's own event loop: all of it runs on the GUI
// thread, and nothing waits on the bus.
//
// Those who speak on the bus are its Clients: after every pass of the loop
// each may do its own timed work; when the connection breaks each lets go
// of what it registered, and the player goes on without the bus.
#pragma once

#include "mpris/BusHandles.h"
#include "platform/linux/PollSource.h"

#include <memory>
#include <vector>

namespace larkspin::mpris {

class SessionBus final : public PollSource {
 public:
  class Client {
   public:
    // After each pass of the loop (at least once a frame tick), the bus
    // still connected.
    virtual void afterPass() {}
    // The connection broke: let go of every slot; the bus is closed next.
    virtual void onDisconnected() = 0;

   protected:
    Client() = default;
    Client(const Client&) = default;
    Client& operator=(const Client&) = default;
    ~Client() = default;
  };

  // Connects to the user's session bus and waits on it in `loop`; null
  // when there is none to reach. The library and the loop must outlive it.
  [[nodiscard]] static std::unique_ptr<SessionBus> open(const SdBusLibrary& sd, PollLoop& loop);
  ~SessionBus() override;

  [[nodiscard]] const SdBusLibrary& sd() const { return sd_; }
  // Null once the connection has broken.
  [[nodiscard]] sd_bus* bus() const { return bus_.get(); }
  [[nodiscard]] bool connected() const { return static_cast<bool>(bus_); }

  // A client is served until removed, and must be removed before it goes.
  void addClient(Client& client);
  void removeClient(Client& client);

  [[nodiscard]] Request pollRequest() override;
  void dispatch(bool descriptorReady) override;

 private:
  SessionBus(const SdBusLibrary& sd, PollLoop& loop, BusPtr bus);
  [[nodiscard]] bool workDue() const;
  void disconnect();

  const SdBusLibrary& sd_;
  PollLoop& loop_;
  BusPtr bus_;
  std::vector<Client*> clients_;
  std::vector<Client*> serving_;  // the list a pass walks, its buffer kept
};

}  // namespace larkspin::mpris
