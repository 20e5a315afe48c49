// One picture as a PNG file (8-bit RGBA, straight alpha), through libpng.
#pragma once

#include "platform/PixelTypes.h"

#include <filesystem>
#include <string>

namespace larkspin::kit {

// Writes a premultiplied picture (see StraightRgba.h) to `path`, replacing
// what is there. False, with the reason in `problem`, when the picture is
// invalid or the file cannot be written; a failed write may leave part of
// a file behind (write into a staging folder).
[[nodiscard]] bool writePng(const std::filesystem::path& path, PixelView premultiplied, std::string& problem);

}  // namespace larkspin::kit
