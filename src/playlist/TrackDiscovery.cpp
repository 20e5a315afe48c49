#include "playlist/TrackDiscovery.h"

#include "playlist/FileKind.h"
#include "playlist/ListedPath.h"
#include "playlist/ListedText.h"
#include "playlist/M3uReader.h"
#include "vfs/VirtualFileSystem.h"

#include <utility>

namespace larkspin {
namespace {

[[nodiscard]] std::string joinPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty()) path += '/';
  path += name;
  return path;
}

}  // namespace

TrackDiscovery::TrackDiscovery(VirtualFileSystem& fileSystem, Playlist& playlist,
                               std::vector<M3uEntry>& m3uEntries, bool& m3uFound, std::string root)
    : fileSystem_(fileSystem),
      playlist_(playlist),
      m3uEntries_(m3uEntries),
      m3uFound_(m3uFound),
      root_(std::move(root)) {}

void TrackDiscovery::buildPlaylist() {
  m3uFound_ = false;
  scanFolder({});
  addListedTracks();
}

void TrackDiscovery::buildFromPlaylist(const std::string& name) {
  m3uFound_ = false;
  playlist_.clear();
  if (fileKindOf(name) == FileKind::M3u) readPlaylistFile(name);
  addListedTracks();
}

void TrackDiscovery::addListedTracks() {
  if (!m3uFound_) return;
  for (const M3uEntry& entry : m3uEntries_) {
    if (auto track = makeTrack(listedPath(entry.path), listedText(entry.title))) {
      track->gainDb = entry.gainDb;
      playlist_.push_back(std::move(*track));
    }
  }
}

// An entry in the ANSI code page names its file in UTF-8 terms once read
// in that code page; but a name of those very bytes (a POSIX file name may
// be any bytes) is still taken as it stands when it is there.
std::string TrackDiscovery::listedPath(const std::string& written) const {
  const std::string text = listedText(written);
  if (text == written) return resolveListedPath(root_, written);
  const std::string asWritten = resolveListedPath(root_, written);
  if (pathExists(asWritten.starts_with('/') ? asWritten : diskPath(asWritten))) return asWritten;
  return resolveListedPath(root_, text);
}

void TrackDiscovery::scanFolder(const std::string& folder) {
  if (m3uFound_ || !enterOnce(folder)) return;
  const auto entries = listFolder(diskPath(folder));
  if (!entries) return;
  scanFiles(folder, *entries);
  if (m3uFound_) return;
  scanSubFolders(folder, *entries);
}

std::string TrackDiscovery::diskPath(std::string_view relative) const {
  if (relative.empty()) return root_;
  if (root_ == ".") return std::string(relative);
  if (!root_.empty() && root_.back() == '/') return root_ + std::string(relative);
  return joinPath(root_, relative);
}

bool TrackDiscovery::enterOnce(const std::string& folder) {
  const auto id = folderIdOf(diskPath(folder));
  return id && entered_.insert(*id).second;
}

void TrackDiscovery::scanFiles(const std::string& folder, const std::vector<FolderEntry>& entries) {
  const bool isRoot = folder.empty();
  for (const FolderEntry& entry : entries) {
    if (entry.isFolder) continue;
    switch (fileKindOf(entry.name)) {
      case FileKind::M3u:
        // Only a regular file is opened: opening a named pipe would block.
        if (isRoot && entry.isRegular) readPlaylistFile(entry.name);
        break;
      case FileKind::Music:
        // The path keeps the listed spelling: a lowered extension would name
        // no file on a case-sensitive file system.
        if (auto track = makeTrack(joinPath(folder, entry.name), titleOf(entry.name))) {
          playlist_.push_back(std::move(*track));
        }
        break;
      case FileKind::Unknown:
        break;
    }
    if (m3uFound_) return;
  }
}

void TrackDiscovery::scanSubFolders(const std::string& folder, const std::vector<FolderEntry>& entries) {
  for (const FolderEntry& entry : entries) {
    if (!entry.isFolder) continue;
    scanFolder(joinPath(folder, entry.name));
    if (m3uFound_) return;
  }
}

// A playlist file that cannot be read, or is empty, is passed over like a
// file of an unknown kind; the first one that gives bytes replaces the list.
void TrackDiscovery::readPlaylistFile(const std::string& name) {
  const auto bytes = fileSystem_.readWholeFile(diskPath(name));
  if (!bytes || bytes->empty()) return;
  readM3u(m3uEntries_, *bytes);
  playlistFile_ = name;
  playlist_.clear();
  m3uFound_ = true;
}

}  // namespace larkspin
