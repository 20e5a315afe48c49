// Text from a maker's files on the terminal. File names, titles from a
// playlist and the lines of a disk.ini are anybody's bytes: a control
// character among them would move the cursor, recolour the terminal or
// worse, a line break would split one output line into two. Everything the
// kit prints that came from a file goes through shown().
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace larkspin::kit {

// `text` with every control character (below 0x20, 0x7F, and U+0080 to
// U+009F in UTF-8) and every byte that is not part of valid UTF-8 written
// as \xNN; all else, other languages' letters included, as it stands.
[[nodiscard]] std::string shown(std::string_view text);

// Prints "larkspin-kit COMMAND: " and shown(message) as one line on stderr.
void printProblem(std::string_view command, std::string_view message);

}  // namespace larkspin::kit
