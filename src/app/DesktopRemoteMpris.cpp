// Linux: the MPRIS service runs in the X11 platform's own event loop.
#include "app/DesktopRemote.h"
#include "mpris/MprisService.h"
#include "platform/linux/PollSource.h"

namespace larkspin {

MediaRemoteFactory desktopMediaRemote(Platform& platform) {
  auto* loop = dynamic_cast<PollLoop*>(&platform);
  if (loop == nullptr) return {};
  return [loop](MediaControls& controls) -> std::unique_ptr<MediaRemote> {
    return mpris::MprisService::open(controls, *loop, LARKSPIN_APP_ID);
  };
}

}  // namespace larkspin
