// One picture as a PNG file (8-bit RGBA, straight alpha), through libpng.
#pragma once

#include "platform/PixelTypes.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace larkspin::kit {

// Writes a premultiplied picture (see StraightRgba.h) to `path`, replacing
// what is there. False, with the reason in `problem`, when the picture is
// invalid or the file cannot be written; a failed write may leave part of
// a file behind (write into a staging folder).
[[nodiscard]] bool writePng(const std::filesystem::path& path, PixelView premultiplied, std::string& problem);

// Writes width x height pixels given as bytes R, G, B, A (rows top-down)
// exactly as they are, in the same way.
[[nodiscard]] bool writeRgbaPng(const std::filesystem::path& path, int32_t width, int32_t height,
                                std::span<const uint8_t> rgba, std::string& problem);

}  // namespace larkspin::kit
