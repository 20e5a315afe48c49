// Linux: the MPRIS service runs in the X11 platform's own event loop, with
// the session-bus library loaded on demand. Without it the player runs on
// and says once why the desktop's media controls cannot reach it.
#include "app/DesktopRemote.h"
#include "app/ProblemReport.h"
#include "mpris/MprisService.h"
#include "mpris/SdBusLibrary.h"
#include "platform/linux/PollSource.h"

namespace larkspin {

MediaRemoteFactory desktopMediaRemote(Platform& platform) {
  auto* loop = dynamic_cast<PollLoop*>(&platform);
  if (loop == nullptr) return {};
  return [loop](MediaControls& controls) -> std::unique_ptr<MediaRemote> {
    const mpris::SdBusLoad& sdBus = mpris::SdBusLibrary::system();
    if (!sdBus.library) {
      reportProblem("the desktop's media controls (MPRIS) are off: " + sdBus.problem);
      return nullptr;
    }
    return mpris::MprisService::open(*sdBus.library, controls, *loop, LARKSPIN_APP_ID);
  };
}

}  // namespace larkspin
