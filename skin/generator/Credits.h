// The credits picture: the text of skin/credits.txt set on a transparent
// background, each line with its own dark outline so it reads over the
// closing scene's panel.
#pragma once

#include "Image.h"
#include "Typeface.h"

#include <filesystem>

namespace larkspin::skin {

Image makeCredits(const Fonts& fonts, const std::filesystem::path& source);

}  // namespace larkspin::skin
