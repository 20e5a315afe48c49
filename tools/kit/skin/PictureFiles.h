// Reading the pictures a disk maker brings (PNG, or TGA as image editors
// write it) and writing pictures the skin and the maker use.
//
// Every reader refuses what it does not fully understand with one line
// that says what is wrong, and never reads past the bytes it has. Sides
// above kMaxImageSide pixels are refused before anything is allocated.
// Colours are taken as stored: no gamma or colour profile is applied, so a
// data map's bytes arrive unchanged.
#pragma once

#include "skin/Picture.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace larkspin::kit {

// PNG: any bit depth and colour type; 16-bit channels keep their high byte,
// grey becomes equal red, green and blue, a palette its colours, and a
// transparency chunk alpha (hasAlpha then true). Without alpha every pixel
// has alpha 255 and hasAlpha is false.
[[nodiscard]] std::optional<Picture> readPng(const std::filesystem::path& path, std::string& problem);

// TGA: uncompressed (type 2) or run-length (type 10) true colour with 24
// or 32 bits per pixel, with the origin the descriptor names (bottom or
// top, left or right). 24 bits: alpha 255 and hasAlpha false.
[[nodiscard]] std::optional<Picture> decodeTga(std::span<const std::byte> file, std::string& problem);

// By the name's extension, ".png" or ".tga" in any letter case.
[[nodiscard]] std::optional<Picture> readPicture(const std::filesystem::path& path, std::string& problem);

enum class PictureFormat { Png, Tga };

// By the name's extension, ".png" or ".tga" in any letter case.
[[nodiscard]] std::optional<PictureFormat> pictureFormatOf(const std::filesystem::path& path);

// Tga: the skin's layout (gfx/TgaWriter.h). Png: 8-bit RGBA with the
// colours as they are. False, with one line, when it cannot be written.
[[nodiscard]] bool writePicture(const std::filesystem::path& path, PictureFormat format, const Picture& picture,
                                std::string& problem);

// The whole file; nothing when it cannot be read.
[[nodiscard]] std::optional<std::vector<std::byte>> readFileBytes(const std::filesystem::path& path);
// Writes `bytes` over `path`; false when it cannot.
[[nodiscard]] bool writeFileBytes(const std::filesystem::path& path, std::span<const std::byte> bytes);

}  // namespace larkspin::kit
