// Lists with ANSI names come from Windows programs; without a system code
// page to ask, the Western one is the best guess.
#include "playlist/ListedText.h"

namespace larkspin {

std::string listedText(std::string_view bytes) {
  if (isWellFormedUtf8(bytes)) return std::string(bytes);
  return utf8FromWindows1252(bytes);
}

}  // namespace larkspin
