// Titles arrive as UTF-8 (file names, playlist text); the skin's font is an
// 8-bit code page: Latin-1, with the Windows-1252 characters at 128..159.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace larkspin {

// Converts `utf8` into `out` and returns the bytes written (at most
// out.size(); the rest of the text is dropped). Each well-formed UTF-8
// character becomes its code-page byte, or '?' when the code page has no
// glyph for it (C1 controls included). A byte that does not start a
// well-formed character (a stray continuation byte, an overlong form, a
// surrogate, a cut sequence) is taken as a Latin-1 byte as it is, so names
// that were never UTF-8 keep their bytes.
[[nodiscard]] size_t toCodePage(std::string_view utf8, std::span<char> out);

}  // namespace larkspin
