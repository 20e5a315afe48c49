// Everything the generator makes, in memory, ready to be written out.
#pragma once

#include "GlyphSheet.h"
#include "Image.h"
#include "Typeface.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace larkspin::skin {

struct Skin {
  std::vector<std::pair<std::string, Image>> pictures;  // file name -> picture, in load order
  GlyphTable glyphs{};
  std::vector<std::pair<std::string, Image>> extras;    // icons and cursor

  [[nodiscard]] const Image& picture(const std::string& name) const;
};

Skin makeSkin(const Fonts& fonts, const std::filesystem::path& creditsSource);

// data/: the 22 pictures and font_blk.afn; extra/: icons and cursor.
void writeSkin(const Skin& skin, const std::filesystem::path& dataFolder, const std::filesystem::path& extraFolder);

}  // namespace larkspin::skin
