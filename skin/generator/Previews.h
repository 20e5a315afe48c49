// PNG previews of the skin for people who want to see it without running the
// player: each picture, the data maps as pictures, and the scenes composed
// with the player's own blend arithmetic.
#pragma once

#include "Skin.h"

#include <filesystem>

namespace larkspin::skin {

void writePreviews(const Skin& skin, const Fonts& fonts, const std::filesystem::path& folder);

}  // namespace larkspin::skin
