// The sound device: ALSA's "default" PCM (it reaches PulseAudio or PipeWire
// where they run), 16-bit stereo, periods of about 25 ms, four of them
// buffered.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/OutputSink.h"

namespace larkspin::engine {

// Null when there is no device or it refuses the format.
[[nodiscard]] std::unique_ptr<OutputSink> openAlsaSink(std::uint32_t rate);

}  // namespace larkspin::engine
