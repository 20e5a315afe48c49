// Tracker modules (mod, s3m, xm, it, ...) rendered with libopenmpt.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Source.h"

namespace larkspin::engine {

// The libopenmpt settings every module plays with, shared with the tests
// that compare our output against libopenmpt's own: the song plays once and
// stops dead at its end (a backward jump that would loop it is the end),
// default volume ramping, and a seek drops the playing notes instead of
// syncing samples to the new position.
inline constexpr const char* kModuleAtEnd = "stop";
inline constexpr const char* kModuleSyncSamplesOnSeek = "0";
inline constexpr int kModuleVolumeRamping = -1;  // libopenmpt's recommended ramping

// Opens path as a module rendered at outRate. Length is the count of
// orders; position is order | row << 16. Null when the file is no regular
// file libopenmpt loads, or it has no order or no playing time.
[[nodiscard]] std::unique_ptr<Source> openModule(const std::string& path, std::uint32_t outRate);

}  // namespace larkspin::engine
