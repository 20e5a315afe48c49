#include "engine/DefaultSink.h"
#include "engine/WasapiSink.h"
#include "engine/WaveOutSink.h"

namespace larkspin::engine {

std::unique_ptr<OutputSink> openDefaultSink(std::uint32_t rate) {
  std::unique_ptr<OutputSink> wasapi = openWasapiSink(rate);
  if (wasapi && wasapi->deviceAvailable()) return wasapi;
  // A device WASAPI refuses may still play through waveOut.
  if (auto waveOut = openWaveOutSink(rate)) return waveOut;
  // No device at all yet: the WASAPI sink waits for one.
  return wasapi;
}

}  // namespace larkspin::engine
