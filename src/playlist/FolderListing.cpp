/*
 * Reads a folder with opendir and readdir, examines each name except the two dot entries relative
 * to the open folder, and sorts the result by naturalLess. Device and inode number together form a
 * folder's identity, built by one helper for listed entries and for a path asked about directly,
 * so ids from both can be compared.
 */
#include "playlist/FolderListing.h"

#include "playlist/NaturalOrder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string_view>

namespace larkspin {
namespace {

struct FolderCloser {
  void operator()(DIR* folder) const noexcept { closedir(folder); }
};
using FolderHandle = std::unique_ptr<DIR, FolderCloser>;

[[nodiscard]] FolderId idOf(const struct stat& info) {
  return FolderId{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

[[nodiscard]] FolderEntry examine(int folderFd, const char* name) {
  FolderEntry entry;
  entry.name = name;
  struct stat info {};
  // The flag 0 makes fstatat follow links, so a link to a folder carries its target's id. On
  // failure the entry keeps its name and both flags stay false.
  if (fstatat(folderFd, name, &info, 0) != 0) return entry;
  entry.isRegular = S_ISREG(info.st_mode);
  if (S_ISDIR(info.st_mode)) {
    entry.isFolder = true;
    entry.id = idOf(info);
  }
  return entry;
}

}  // namespace

std::optional<std::vector<FolderEntry>> listFolder(const std::string& path) {
  const FolderHandle folder(opendir(path.c_str()));
  if (!folder) return std::nullopt;
  // The descriptor belongs to the DIR stream: it is valid only while `folder` lives and must not
  // be closed separately.
  const int folderFd = dirfd(folder.get());
  std::vector<FolderEntry> entries;
  while (const dirent* listed = readdir(folder.get())) {
    const std::string_view name = listed->d_name;
    if (name == "." || name == "..") continue;
    entries.push_back(examine(folderFd, listed->d_name));
  }
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return naturalLess(a.name, b.name); });
  return entries;
}

bool pathExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

std::optional<FolderId> folderIdOf(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  return idOf(info);
}

}  // namespace larkspin
