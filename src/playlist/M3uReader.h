// The M3U reader: turns the whole bytes of a playlist file into entries.
//
// Bytes are single-byte characters: no character set is converted. A UTF-8
// byte-order mark at the very start is skipped (lists saved as .m3u8 often
// carry one). A line that starts with '#' is a tag, a directive or a
// comment, never a track; an entry holding a NUL byte names no file and is
// left out. A gain line (GainLine.h) gives its gain to the next entry, as
// "#EXTINF:" gives its title, and an empty line clears both; a broken gain
// line leaves the next entry without a gain. The reader does no file access, resolves no paths and cannot
// fail; malformed lines either become entries or change nothing.
#pragma once

#include "playlist/M3uEntry.h"

#include <cstddef>
#include <span>
#include <vector>

namespace larkspin {

// Appends one M3uEntry per entry line of `data` to `entries`, in file order.
// Only lines ended by a line feed count; `data` is neither changed nor kept.
void readM3u(std::vector<M3uEntry>& entries, std::span<const std::byte> data);

}  // namespace larkspin
