// The sound device on Windows: the default render endpoint in WASAPI shared
// mode, 32-bit float stereo at the engine's rate, driven by the endpoint's
// buffer event on a thread of the sink's own (which owns every COM object
// of the endpoint). The endpoint buffer holds at least 100 ms: shorter ones
// gave audible gaps on two busy cores.
//
// The mixer thread's writes go through a small queue of four 10 ms periods
// that the device thread drains into the endpoint buffer as it empties.
// delayFrames() counts both, so the spectrum follows what is being heard.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/OutputSink.h"

namespace larkspin::engine {

// Null when there is no endpoint or it will not take the format at that
// rate (the caller may then fall back to waveOut).
[[nodiscard]] std::unique_ptr<OutputSink> openWasapiSink(std::uint32_t rate);

}  // namespace larkspin::engine
