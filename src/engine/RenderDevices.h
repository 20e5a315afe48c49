// What the Windows sound sink asks of the system's audio endpoints, as a
// seam: the real one is WASAPI (WasapiDevices.h); tests give endpoints that
// play, vanish and come back on cue.
//
// Threads. The sink makes its RenderDevices on its own device thread and
// calls everything there. The devices may set the events they were given to
// watch from any thread (WASAPI calls its notification client on threads of
// its own).
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <span>

namespace larkspin::engine {

enum class EndpointStatus {
  Ok,
  Invalidated,  // AUDCLNT_E_DEVICE_INVALIDATED: unplugged, disabled, its format changed
  Failed,       // anything else
};

// One opened, started render endpoint in shared mode: 32-bit float stereo
// at the sink's rate, asking for frames by setting the sink's buffer event.
class RenderEndpoint {
 public:
  RenderEndpoint() = default;
  RenderEndpoint(const RenderEndpoint&) = delete;
  RenderEndpoint& operator=(const RenderEndpoint&) = delete;
  // Stops the endpoint.
  virtual ~RenderEndpoint() = default;

  // Frames the endpoint's buffer holds.
  [[nodiscard]] virtual std::uint32_t bufferFrames() const = 0;
  // Frames in the buffer not played yet.
  [[nodiscard]] virtual EndpointStatus padding(std::uint32_t& frames) = 0;
  // Appends interleaved stereo samples, at most bufferFrames() - padding
  // frames of them.
  [[nodiscard]] virtual EndpointStatus write(std::span<const float> samples) = 0;
};

class RenderDevices {
 public:
  RenderDevices() = default;
  RenderDevices(const RenderDevices&) = delete;
  RenderDevices& operator=(const RenderDevices&) = delete;
  virtual ~RenderDevices() = default;

  // Opens and starts the system's default render endpoint (the console
  // role) at `rate`; it sets `bufferEvent` each time it wants frames. Null
  // when there is no such device or it refuses the format.
  [[nodiscard]] virtual std::unique_ptr<RenderEndpoint> openDefault(std::uint32_t rate, HANDLE bufferEvent) = 0;

  // From now until destruction: sets `defaultChanged` when another device
  // becomes the default render device, and `devicesChanged` when a device
  // comes, goes or changes its state.
  virtual void watch(HANDLE defaultChanged, HANDLE devicesChanged) = 0;
};

}  // namespace larkspin::engine
