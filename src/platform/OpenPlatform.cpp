/*
 * Binds the build to the X11 backend, which callers hold only as a Platform.
 */
#include "platform/Platform.h"
#include "platform/x11/X11Platform.h"

namespace larkspin {

std::unique_ptr<Platform> openPlatform() { return std::make_unique<x11::X11Platform>(); }

}  // namespace larkspin
