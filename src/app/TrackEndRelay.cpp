/*
 * Carries an end notice in two hops: the listener calls notify on the engine's thread, and the
 * function posted there calls deliver, which reads app_ on the GUI thread.
 */
#include "app/TrackEndRelay.h"

#include "app/PlayerApp.h"
#include "platform/Platform.h"

namespace larkspin {

void TrackEndRelay::notify(ChannelHandle ended) {
  platform_.post([self = shared_from_this(), ended] { self->deliver(ended); });
}

TrackEndRelay::Attachment TrackEndRelay::attach(PlayerApp& app) {
  app_ = &app;
  return Attachment(*this);
}

EndListener TrackEndRelay::listener() {
  return [self = shared_from_this()](ChannelHandle ended) { self->notify(ended); };
}

void TrackEndRelay::deliver(ChannelHandle ended) const {
  if (app_ != nullptr) app_->onTrackEnd(ended);
}

}  // namespace larkspin
