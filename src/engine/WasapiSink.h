// The sound device on Windows: the default render endpoint in WASAPI shared
// mode, 32-bit float stereo at the engine's rate, driven by the endpoint's
// buffer event on a thread of the sink's own (which owns every COM object
// of the endpoint).
//
// The sink follows the system's default device. When another device becomes
// the default (headphones plugged in, a choice in the sound settings) it
// moves there; when its device goes (AUDCLNT_E_DEVICE_INVALIDATED) it opens
// the new default. Nothing the mixer gave it is lost on the way (only what
// the old device held and had not played yet): the sound goes on where it
// was. While there is no device at all, deviceAvailable() is false and
// write() waits, so the tracks wait too, until a device comes.
//
// The mixer thread's writes go through a small queue of four 10 ms periods
// that the device thread drains into the endpoint buffer as it empties.
// delayFrames() counts both, so the spectrum follows what is being heard.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/OutputSink.h"
#include "engine/RenderDevices.h"

namespace larkspin::engine {

// Makes the devices on the sink's device thread, which has COM initialised.
using RenderDevicesFactory = std::function<std::unique_ptr<RenderDevices>()>;

// The sink on the system's WASAPI devices. Null when the system has no
// audio service at all (the caller may then fall back to waveOut); a sink
// while there is merely no device yet.
[[nodiscard]] std::unique_ptr<OutputSink> openWasapiSink(std::uint32_t rate);

// The same sink on the devices `devices` makes (tests give fakes). Null
// when it makes none.
[[nodiscard]] std::unique_ptr<OutputSink> openFollowingSink(std::uint32_t rate, RenderDevicesFactory devices);

}  // namespace larkspin::engine
