#include "engine/DefaultSink.h"
#include "engine/WasapiSink.h"
#include "engine/WaveOutSink.h"

namespace larkspin::engine {

std::unique_ptr<OutputSink> openDefaultSink(std::uint32_t rate) {
  if (auto sink = openWasapiSink(rate)) return sink;
  return openWaveOutSink(rate);
}

}  // namespace larkspin::engine
