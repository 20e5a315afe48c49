// The desktop's media controls over the player, as this build's system
// offers them: MPRIS on the Linux session bus; none on Windows yet (its
// media keys reach the window as keys).
#pragma once

#include "app/MediaControls.h"
#include "platform/Platform.h"

namespace larkspin {

// The factory PlayerProcessSetup::mediaRemote takes; `platform` must
// outlive every remote it makes.
[[nodiscard]] MediaRemoteFactory desktopMediaRemote(Platform& platform);

}  // namespace larkspin
