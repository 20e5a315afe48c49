// The system's render endpoints through WASAPI: the default one opened in
// shared mode, event-driven, and an IMMNotificationClient that reports
// changes of the default device and of the devices present.
#pragma once

#include "engine/RenderDevices.h"

#include <memory>

namespace larkspin::engine {

// Null when the system's device enumerator cannot be made (no audio
// service). Call on a thread that has COM initialised (multithreaded).
[[nodiscard]] std::unique_ptr<RenderDevices> openWasapiDevices();

}  // namespace larkspin::engine
