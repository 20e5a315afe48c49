// Which folder a player plays when it is not told: the folder that holds
// the program when it is a disk (music or a playlist beside the player), so
// that a launcher, a file manager or a terminal elsewhere all play the disk;
// else the working folder, as a player started by hand expects.
#pragma once

#include <optional>
#include <string>

namespace larkspin {

// Whether `folder` itself (not its sub-folders) holds a music file or a
// playlist file, as the track scan judges them.
[[nodiscard]] bool holdsDisk(const std::string& folder);

// `given` when there is one; else `programFolder` when it holds a disk;
// else "." (the working folder).
[[nodiscard]] std::string chooseMusicFolder(const std::optional<std::string>& given,
                                            const std::optional<std::string>& programFolder);

}  // namespace larkspin
