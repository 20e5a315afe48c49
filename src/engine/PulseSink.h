// The sound server's own output: a libpulse playback stream (PulseAudio, or
// PipeWire's pulse service), cheaper than ALSA's "default" PCM, which
// reaches the same server through ALSA's plug-in and its own thread.
//
// libpulse is loaded on demand (PulseLibrary.h) and its plain mainloop is
// run by the mixer thread itself, inside write(): no thread of its own. The
// server keeps at most 200 ms queued (its sink's buffer included), so a
// pause or a turn of the volume is heard within that; it asks for more
// every 50 ms or so, which is the mixer's period. 16-bit stereo, like the
// ALSA output.
//
// A server that goes away (or stops taking sound for 2 s) makes write()
// return false and deviceAvailable() false; the next writes try to connect
// again, at most once a second, so the sound comes back when a server does.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/OutputSink.h"

namespace larkspin::engine {

// Null when libpulse is missing or no sound server answers (without
// starting one): the caller then plays through ALSA.
[[nodiscard]] std::unique_ptr<OutputSink> openPulseSink(std::uint32_t rate);

}  // namespace larkspin::engine
