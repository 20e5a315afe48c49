// Listing one folder on disk for the track scan. Each system has its own
// file (FolderListing.cpp for POSIX, FolderListingWindows.cpp), chosen by
// the build.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace larkspin {

// Identity of a real folder: the same pair however the folder is reached,
// through symbolic links or not.
struct FolderId {
  uint64_t device = 0;
  uint64_t inode = 0;
  auto operator<=>(const FolderId&) const = default;
};

struct FolderEntry {
  std::string name;         // as listed: any bytes but '/' and NUL (UTF-8 on Windows)
  bool isFolder = false;    // after following symbolic links
  bool isRegular = false;   // a regular file, after following symbolic links
  FolderId id;              // set when isFolder
};

// The entries of the folder at `path`, without "." and "..", sorted by
// naturalLess. An entry whose target cannot be examined (a dangling link,
// no permission) counts as a file. Nothing when the folder cannot be opened.
[[nodiscard]] std::optional<std::vector<FolderEntry>> listFolder(const std::string& path);

// Whether anything is at `path` (links followed).
[[nodiscard]] bool pathExists(const std::string& path);

// The identity of the folder at `path` (links followed); nothing when it is
// not a folder or cannot be examined.
[[nodiscard]] std::optional<FolderId> folderIdOf(const std::string& path);

}  // namespace larkspin
