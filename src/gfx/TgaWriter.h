// The layout every skin picture is stored in, and the one TgaReader.cpp
// reads: image type 2 (uncompressed true colour), 32 bits per pixel,
// descriptor 0x08 (8 alpha bits, origin at the bottom left), no id field, no
// colour map, rows bottom-up, then the 26-byte TGA 2.0 footer. A picture of
// w x h pixels is 18 + 4 w h + 26 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace larkspin {

inline constexpr size_t kTgaHeaderSize = 18;
inline constexpr size_t kTgaFooterSize = 26;

// `pixels` are width x height values (blue in the low byte, alpha in the
// top), rows top-down, stored as they are. Empty when a side is 0 or less
// or above 65535, or `pixels` is not width x height long.
[[nodiscard]] std::vector<std::byte> encodeTga(int32_t width, int32_t height, std::span<const uint32_t> pixels);

}  // namespace larkspin
