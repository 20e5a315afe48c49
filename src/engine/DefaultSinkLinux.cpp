#include "engine/AlsaSink.h"
#include "engine/DefaultSink.h"

namespace larkspin::engine {

std::unique_ptr<OutputSink> openDefaultSink(std::uint32_t rate) { return openAlsaSink(rate); }

}  // namespace larkspin::engine
