// Linux: the MPRIS player and the StatusNotifierItem run in the X11
// platform's own event loop, with the session-bus library loaded on demand;
// the platform takes the item as the tray icon it prefers. Without the
// library the player runs on and says once why the desktop's media controls
// cannot reach it.
#include "app/DesktopRemote.h"
#include "app/ProblemReport.h"
#include "mpris/DesktopServices.h"
#include "mpris/SdBusLibrary.h"
#include "platform/ProgramResources.h"
#include "platform/linux/BusTrayIcon.h"
#include "platform/linux/PollSource.h"

namespace larkspin {

MediaRemoteFactory desktopMediaRemote(Platform& platform) {
  auto* loop = dynamic_cast<PollLoop*>(&platform);
  if (loop == nullptr) return {};
  auto* trayHost = dynamic_cast<BusTrayHost*>(&platform);
  return [loop, trayHost](MediaControls& controls) -> std::unique_ptr<MediaRemote> {
    const mpris::SdBusLoad& sdBus = mpris::SdBusLibrary::system();
    if (!sdBus.library) {
      reportProblem("the desktop's media controls (MPRIS) are off: " + sdBus.problem);
      return nullptr;
    }
    const std::vector<Surface> icons = programIcons();
    return mpris::DesktopServices::open(*sdBus.library, *loop, controls, LARKSPIN_APP_ID, icons, trayHost);
  };
}

}  // namespace larkspin
