/*
 * Picks the folder to play, listing the program's folder only when none was given.
 */
#include "playlist/DiskFolder.h"

#include "playlist/FileKind.h"
#include "playlist/FolderListing.h"

#include <algorithm>

namespace larkspin {

bool holdsDisk(const std::string& folder) {
  const auto entries = listFolder(folder);
  // A folder that could not be listed counts as holding no disk, and the search stops at the first
  // match.
  return entries && std::any_of(entries->begin(), entries->end(), [](const FolderEntry& entry) {
           return !entry.isFolder && fileKindOf(entry.name) != FileKind::Unknown;
         });
}

std::string chooseMusicFolder(const std::optional<std::string>& given, const std::optional<std::string>& programFolder) {
  if (given) return *given;
  if (programFolder && holdsDisk(*programFolder)) return *programFolder;
  return ".";
}

}  // namespace larkspin
