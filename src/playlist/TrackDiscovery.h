// Builds the player's track list from a folder tree: one playlist file in
// the root folder, or else every music file in it and its sub-folders.
//
// The object works on state it does not own: the list, the M3U entries and
// the found flag belong to the application, which keeps them for its whole
// run. Construct one for a build and let it go; it only remembers which
// real folders it has scanned. GUI thread only; nothing is locked.
//
// Order: the files of a folder come before anything in its sub-folders, at
// every depth; within a folder, entries come in naturalLess order.
// Every real folder is scanned at most once, so links that lead back into
// the tree (loops included) are passed over. A folder that cannot be read
// adds nothing.
#pragma once

#include "playlist/FolderListing.h"
#include "playlist/M3uEntry.h"
#include "playlist/Track.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace larkspin {

class VirtualFileSystem;

class TrackDiscovery {
 public:
  // `root` is the working folder on disk ("." for the player); every path
  // put into the list is relative to it, '/' separated.
  TrackDiscovery(VirtualFileSystem& fileSystem, Playlist& playlist, std::vector<M3uEntry>& m3uEntries,
                 bool& m3uFound, std::string root = ".");

  // Clears m3uFound, scans the root, and when a playlist file was read
  // appends one Track per M3U entry, its path found as resolveListedPath
  // says (an entry that is not UTF-8 read in the ANSI code page, see
  // ListedText.h). A path too long for a Track is left out, here and in
  // the scan.
  void buildPlaylist();

  // The list of the playlist file `name` in the root (a listener chose it),
  // in place of the scan: its entries as buildPlaylist takes them. Nothing
  // when it is no playlist file or cannot be read.
  void buildFromPlaylist(const std::string& name);

  // Scans `folder` (relative to the root, empty for the root itself) and
  // its sub-folders depth first. Stops as soon as m3uFound is set.
  void scanFolder(const std::string& folder);

  // The name of the playlist file the list came from; empty when it came
  // from the scan.
  [[nodiscard]] const std::string& playlistFile() const noexcept { return playlistFile_; }

 private:
  [[nodiscard]] std::string diskPath(std::string_view relative) const;
  void addListedTracks();
  [[nodiscard]] std::string listedPath(const std::string& written) const;
  [[nodiscard]] bool enterOnce(const std::string& folder);
  void scanFiles(const std::string& folder, const std::vector<FolderEntry>& entries);
  void scanSubFolders(const std::string& folder, const std::vector<FolderEntry>& entries);
  void readPlaylistFile(const std::string& name);

  VirtualFileSystem& fileSystem_;
  Playlist& playlist_;
  std::vector<M3uEntry>& m3uEntries_;
  bool& m3uFound_;
  std::string root_;
  std::set<FolderId> entered_;  // real folders scanned or being scanned
  std::string playlistFile_;
};

}  // namespace larkspin
