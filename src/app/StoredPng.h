// A picture as the bytes of a PNG file, without a compressor: the image
// data goes into the zlib stream as stored (uncompressed) blocks, which
// every PNG reader takes. The player writes one picture once (the cover for
// the desktop's media widget), so the size does not matter and no image
// library need be linked for it.
#pragma once

#include "platform/PixelTypes.h"

#include <cstdint>
#include <span>
#include <vector>

namespace larkspin {

// The file of `picture` (the player's pixels: 0xAARRGGBB, see
// gfx/Surface.h) as 8-bit RGBA with straight alpha. `premultiplied` says
// that the colours were multiplied by their alpha the skin's way
// ((c * a) >> 8), which is undone. Empty for an invalid picture.
[[nodiscard]] std::vector<uint8_t> storedPng(PixelView picture, bool premultiplied);

// The CRC-32 of PNG chunks (and zip, gzip): reflected polynomial
// 0xEDB88320, all ones in and out.
[[nodiscard]] uint32_t pngCrc(std::span<const uint8_t> bytes, uint32_t crc = 0);

}  // namespace larkspin
