// The credits picture set from a disk maker's text with the skin's own
// ticker font, so the credits read like the ticker and change with it.
#pragma once

#include "skin/Picture.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace larkspin::kit {

inline constexpr int32_t kCreditsWidth = 254;

// Each line centred on the picture's 254-pixel width, its words wrapped to
// fit (a word wider than a line is broken), an empty line a gap of half a
// line; the picture is as tall as the text needs. Glyphs advance as the
// ticker's do (their width less 7) and are laid over each other with their
// alpha. Text is UTF-8, drawn in the font's code page: what the font lacks
// shows as '?'. `fontSheet` holds straight colours. Nothing, with one line,
// when the glyph table cannot be read or the text would make a picture
// taller than a skin picture may be.
[[nodiscard]] std::optional<Picture> renderCredits(std::span<const std::string> lines, const Picture& fontSheet,
                                                   std::span<const std::byte> glyphTable, std::string& problem);

}  // namespace larkspin::kit
