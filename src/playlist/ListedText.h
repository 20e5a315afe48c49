// The text of a playlist entry as UTF-8. Lists written by older Windows
// programs hold their names in the system's ANSI code page, not in UTF-8:
// "Café.xm" is the bytes 43 61 66 E9 2E 78 6D there. An entry that is not
// well-formed UTF-8 is read in that code page (on Windows the system's own;
// elsewhere Windows-1252, the Western code page such lists mostly come in),
// so that it still finds its file and its title shows right.
#pragma once

#include <string>
#include <string_view>

namespace larkspin {

// True when `bytes` is well-formed UTF-8 (shortest forms, no surrogates,
// nothing above U+10FFFF). ASCII is.
[[nodiscard]] bool isWellFormedUtf8(std::string_view bytes);

// Windows-1252 bytes as UTF-8. The five bytes the code page leaves unused
// (81, 8D, 8F, 90, 9D) become the C1 controls of the same number, as
// Windows itself reads them.
[[nodiscard]] std::string utf8FromWindows1252(std::string_view bytes);

// `bytes` themselves when they are well-formed UTF-8; else read in the
// system's ANSI code page as above.
[[nodiscard]] std::string listedText(std::string_view bytes);

}  // namespace larkspin
