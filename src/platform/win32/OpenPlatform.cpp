/*
 * Makes the Windows backend the Platform that openPlatform's callers receive.
 */
#include "platform/Platform.h"
#include "platform/win32/Win32Platform.h"

namespace larkspin {

std::unique_ptr<Platform> openPlatform() { return std::make_unique<win32::Win32Platform>(); }

}  // namespace larkspin
