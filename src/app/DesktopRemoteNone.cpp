// Windows: no media service beside the window; the media keys arrive as
// keys (WM_KEYDOWN with the VK_MEDIA_* codes) while the window has focus.
#include "app/DesktopRemote.h"

namespace larkspin {

MediaRemoteFactory desktopMediaRemote(Platform& /*platform*/) { return {}; }

}  // namespace larkspin
