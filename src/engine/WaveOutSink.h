// The fallback sound device on Windows, where WASAPI cannot start: the wave
// mapper (waveOut), 16-bit stereo, four blocks of 50 ms queued, the sink
// waiting on the driver's done event when all four are queued.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/OutputSink.h"

namespace larkspin::engine {

// Null when the wave mapper refuses the format.
[[nodiscard]] std::unique_ptr<OutputSink> openWaveOutSink(std::uint32_t rate);

}  // namespace larkspin::engine
