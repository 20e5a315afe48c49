// The sound device a live engine plays on by default: the platform's usual
// output (on Linux the sound server's own where one answers, else ALSA, see
// LinuxOutputChoice.h; WASAPI, else waveOut, on Windows). Each platform's
// choice lives in its own file, picked by the build.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/OutputSink.h"

namespace larkspin::engine {

// Null when no device can be opened at that rate.
[[nodiscard]] std::unique_ptr<OutputSink> openDefaultSink(std::uint32_t rate);

}  // namespace larkspin::engine
