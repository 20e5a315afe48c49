// The program icon (48, 32 and 16 pixels) and the hand cursor (32 x 32, hot
// spot at 5, 2) for the platform layer; the same icon at the sizes of the
// desktop's icon theme.
#pragma once

#include "Image.h"

#include <array>
#include <filesystem>

namespace larkspin::skin {

Image makeIcon(int size);
Image makeHandCursor();

// The sizes the desktop's hicolor theme gets the icon in.
inline constexpr std::array<int, 8> kDesktopIconSizes{16, 22, 24, 32, 48, 64, 128, 256};
// Writes the icon as folder/SIZE.png for each of kDesktopIconSizes.
void writeDesktopIcons(const std::filesystem::path& folder);

}  // namespace larkspin::skin
