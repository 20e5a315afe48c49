#include "mpris/SessionBus.h"

#include <algorithm>
#include <cstdint>
#include <ctime>

namespace larkspin::mpris {

namespace {

// Bus messages handled in one pass at most, so the frames keep coming.
constexpr int kMessagesPerPass = 64;

}  // namespace

std::unique_ptr<SessionBus> SessionBus::open(const SdBusLibrary& sd, PollLoop& loop) {
  sd_bus* raw = nullptr;
  if (sd.sd_bus_open_user(&raw) < 0) return nullptr;
  std::unique_ptr<SessionBus> bus(new SessionBus(sd, loop, ownBus(sd, raw)));
  loop.addPollSource(*bus);
  return bus;
}

SessionBus::SessionBus(const SdBusLibrary& sd, PollLoop& loop, BusPtr bus)
    : sd_(sd), loop_(loop), bus_(std::move(bus)) {}

SessionBus::~SessionBus() { loop_.removePollSource(*this); }

void SessionBus::addClient(Client& client) {
  if (std::find(clients_.begin(), clients_.end(), &client) == clients_.end()) clients_.push_back(&client);
}

void SessionBus::removeClient(Client& client) { std::erase(clients_, &client); }

PollSource::Request SessionBus::pollRequest() {
  if (!bus_) return {};
  const int descriptor = sd_.sd_bus_get_fd(bus_.get());
  const int events = sd_.sd_bus_get_events(bus_.get());
  if (descriptor < 0 || events < 0) return {};
  return {descriptor, static_cast<short>(events)};
}

// The bus has work without its descriptor being ready when it holds
// messages already read, or a time-out (a call's reply) has passed.
bool SessionBus::workDue() const {
  uint64_t deadline = 0;
  if (sd_.sd_bus_get_timeout(bus_.get(), &deadline) < 0) return true;
  if (deadline == UINT64_MAX) return false;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const auto nowUs = static_cast<uint64_t>(now.tv_sec) * 1'000'000u + static_cast<uint64_t>(now.tv_nsec) / 1'000u;
  return deadline <= nowUs;
}

void SessionBus::dispatch(bool descriptorReady) {
  if (!bus_) return;
  // Most passes are frame ticks with nothing on the bus: they skip the read.
  const int passes = descriptorReady || workDue() ? kMessagesPerPass : 0;
  for (int handled = 0; handled < passes; ++handled) {
    const int r = sd_.sd_bus_process(bus_.get(), nullptr);
    if (r < 0) {
      disconnect();
      return;
    }
    if (r == 0) break;
  }
  // A copy: a client may remove itself (or another) while it works.
  serving_.assign(clients_.begin(), clients_.end());
  for (Client* client : serving_) {
    if (std::find(clients_.begin(), clients_.end(), client) != clients_.end()) client->afterPass();
  }
}

// The bus went away: the player goes on without it.
void SessionBus::disconnect() {
  loop_.removePollSource(*this);
  const std::vector<Client*> clients = clients_;
  for (Client* client : clients) client->onDisconnected();
  bus_.reset();
}

}  // namespace larkspin::mpris
