// Streams (WAV, Ogg, MP3, FLAC, ...) decoded with libsndfile and resampled
// to the output rate with libsamplerate when the file's rate differs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Source.h"

namespace larkspin::engine {

// Opens path as a stream rendered at outRate. Length and position count
// 4 bytes per frame at the file's own rate (16-bit stereo), so a seek lands
// on the exact frame asked. Mono plays on both sides at full level; of more
// than two channels the first two are played. Null when the file is no
// regular file libsndfile reads, holds no frames, cannot seek, or its rate
// is too far from outRate to resample.
[[nodiscard]] std::unique_ptr<Source> openStream(const std::string& path, std::uint32_t outRate);

}  // namespace larkspin::engine
