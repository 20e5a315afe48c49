// Reading the pictures a disk maker brings (PNG, or TGA as image editors
// write it) and writing pictures the skin and the maker use.
//
// Every reader refuses what it does not fully understand with one line
// that says what is wrong, and never reads past the bytes it has. The
// size a header claims is checked before anything is allocated: against
// the caller's SizeCheck (a skin's place needs its own size), and sides
// above kMaxImageSide pixels always.
// Colours are taken as stored: no gamma or colour profile is applied, so a
// data map's bytes arrive unchanged.
#pragma once

#include "skin/Picture.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace larkspin::kit {

// The size a caller accepts, asked with the size a picture's header
// claims before a pixel is read or any room made for one: empty when it
// is accepted, else the problem ("is W x H pixels; ..."). No check accepts
// every size up to kMaxImageSide.
using SizeCheck = std::function<std::string(int32_t width, int32_t height)>;

// A check for exactly `width` x `height` pixels, or `width` pixels wide
// and any height up to kMaxImageSide for a height of 0.
[[nodiscard]] SizeCheck exactSize(int32_t width, int32_t height);

// PNG: any bit depth and colour type; 16-bit channels keep their high byte,
// grey becomes equal red, green and blue, a palette its colours, and a
// transparency chunk alpha (hasAlpha then true). Without alpha every pixel
// has alpha 255 and hasAlpha is false. libpng's own words for a damaged
// file come after "a damaged PNG picture: ".
[[nodiscard]] std::optional<Picture> readPng(const std::filesystem::path& path, std::string& problem,
                                             const SizeCheck& sizeCheck = {});

// TGA: uncompressed (type 2) or run-length (type 10) true colour with 24
// or 32 bits per pixel, with the origin the descriptor names (bottom or
// top, left or right). 24 bits: alpha 255 and hasAlpha false. A file too
// short for the pixels its header claims is refused before any room is
// made for them.
[[nodiscard]] std::optional<Picture> decodeTga(std::span<const std::byte> file, std::string& problem,
                                               const SizeCheck& sizeCheck = {});

// By the name's extension, ".png" or ".tga" in any letter case, from a
// regular file (a symbolic link is followed, a named pipe is refused). Of
// a TGA file no more is read than its header's size can need.
[[nodiscard]] std::optional<Picture> readPicture(const std::filesystem::path& path, std::string& problem,
                                                 const SizeCheck& sizeCheck = {});

enum class PictureFormat { Png, Tga };

// By the name's extension, ".png" or ".tga" in any letter case.
[[nodiscard]] std::optional<PictureFormat> pictureFormatOf(const std::filesystem::path& path);

// Tga: the skin's layout (gfx/TgaWriter.h). Png: 8-bit RGBA with the
// colours as they are. False, with one line, when it cannot be written.
[[nodiscard]] bool writePicture(const std::filesystem::path& path, PictureFormat format, const Picture& picture,
                                std::string& problem);

// "FILE PROBLEM" for a size a SizeCheck refused ("is W x H pixels; ..."),
// "FILE: PROBLEM" for any other problem of a reader.
[[nodiscard]] std::string pictureProblem(const std::string& file, const std::string& problem);

// The whole file; nothing when it cannot be read.
[[nodiscard]] std::optional<std::vector<std::byte>> readFileBytes(const std::filesystem::path& path);
// Writes `bytes` over `path`; false when it cannot.
[[nodiscard]] bool writeFileBytes(const std::filesystem::path& path, std::span<const std::byte> bytes);

}  // namespace larkspin::kit
