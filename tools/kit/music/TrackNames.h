// Checks on the names of a disk's files: what another system may not keep,
// and how a playlist entry is spelled against the file it finds. Paths are
// relative to the disk's folder, '/' separated, UTF-8 where they can be.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace larkspin::kit {

// A disk's folder sits somewhere on the listener's disk; this leaves room
// for that place within Windows' classic 260-character limit.
inline constexpr std::size_t kLongestSafePath = 200;

// What may go wrong with `path` on the file systems a disk travels on
// (Windows', zip files): characters Windows forbids, its reserved device
// names, names ending in a dot or a blank, bytes that are not UTF-8, a
// path longer than kLongestSafePath. One sentence each; none when the
// name travels well.
[[nodiscard]] std::vector<std::string> nameProblems(std::string_view path);

// The spelling of `path` (below `root`) on disk: each component as its
// folder lists it, an exact match first, else one that differs only in
// ASCII letter case; '\' counts as a separator. Nothing when a component is
// not there.
[[nodiscard]] std::optional<std::string> spellingOnDisk(const std::string& root, std::string_view path);

// Every music file below `root` (by its extension, as the scan judges it),
// relative, files of a folder before its sub-folders, in natural order.
[[nodiscard]] std::vector<std::string> musicFilesBelow(const std::string& root);

// Groups of two or more paths that differ only in ASCII letter case: only
// one of each group can exist on Windows.
[[nodiscard]] std::vector<std::vector<std::string>> caseCollisions(const std::vector<std::string>& paths);

}  // namespace larkspin::kit
