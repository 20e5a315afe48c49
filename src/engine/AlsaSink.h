// The sound device through ALSA: the "default" PCM (it reaches PulseAudio
// or PipeWire through their plug-in where they run, though the server's own
// output is cheaper there), 16-bit stereo, three periods of about 40 ms.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/OutputSink.h"

namespace larkspin::engine {

// Null when there is no device or it refuses the format.
[[nodiscard]] std::unique_ptr<OutputSink> openAlsaSink(std::uint32_t rate);

}  // namespace larkspin::engine
