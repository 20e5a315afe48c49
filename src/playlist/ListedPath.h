// Finding the file a playlist entry names when the list was written on
// another system: Windows separates folders with '\' and ignores letter
// case, so "Tunes\Song.xm" there is "tunes/song.XM" here.
#pragma once

#include <string>
#include <string_view>

namespace larkspin {

// The path to play for an entry written as `written`, relative to the
// folder `root` on disk (absolute paths stay absolute):
// - `written` itself when something is there;
// - else with every '\' taken as a separator, when something is there;
// - else that path found one component at a time without regard to ASCII
//   letter case, the first match in the folder's sorted order winning
//   (folders only, but for the last component);
// - else the '/' form, which names nothing and will not load.
[[nodiscard]] std::string resolveListedPath(const std::string& root, std::string_view written);

}  // namespace larkspin
