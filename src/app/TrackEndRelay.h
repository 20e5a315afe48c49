// Hands the audio engine's end-of-track notices from its mixer thread to
// the GUI thread, where the attached PlayerApp runs its next-track command.
//
// The engine's listener calls notify() on the mixer thread; notify only
// posts to the platform, which must outlive every call (destroy the engine
// before the platform). The posted function runs on the GUI thread and
// reaches the app only while it is attached, so a notice that is still on
// its way when the app goes is dropped. Keep the relay in a shared_ptr: the
// engine's listener and the posted functions hold it.
#pragma once

#include "audio/AudioEngine.h"

#include <memory>

namespace larkspin {

class Platform;
class PlayerApp;

class TrackEndRelay : public std::enable_shared_from_this<TrackEndRelay> {
 public:
  explicit TrackEndRelay(Platform& platform) : platform_(platform) {}
  TrackEndRelay(const TrackEndRelay&) = delete;
  TrackEndRelay& operator=(const TrackEndRelay&) = delete;

  // Any thread: queues the notice for the GUI thread.
  void notify(ChannelHandle ended);

  // GUI thread: notices are delivered to `app` from now on, until the
  // returned attachment is destroyed.
  class [[nodiscard]] Attachment {
   public:
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;
    ~Attachment() { relay_.app_ = nullptr; }

   private:
    friend class TrackEndRelay;
    explicit Attachment(TrackEndRelay& relay) : relay_(relay) {}
    TrackEndRelay& relay_;
  };
  [[nodiscard]] Attachment attach(PlayerApp& app);

  // The engine listener that feeds this relay.
  [[nodiscard]] EndListener listener();

 private:
  void deliver(ChannelHandle ended) const;

  Platform& platform_;
  PlayerApp* app_ = nullptr;  // GUI thread only
};

}  // namespace larkspin
