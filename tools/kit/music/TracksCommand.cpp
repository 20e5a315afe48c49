// larkspin-kit tracks [DIR]: the track list the player would build when
// started in DIR, one "path<TAB>title" line per track in play order.
#include "KitCommands.h"
#include "TerminalText.h"

#include "playlist/FolderListing.h"
#include "playlist/TrackDiscovery.h"
#include "vfs/VirtualFileSystem.h"

#include <cstdio>
#include <string>
#include <vector>

namespace larkspin::kit {
namespace {

constexpr const char* kTracksHelp =
    "usage: larkspin-kit tracks [DIR]\n"
    "\n"
    "Prints the track list the player would build when started in DIR (default:\n"
    "the current folder): one line per track, the path relative to DIR, a tab,\n"
    "then the title, in play order. A readable, non-empty .m3u file in DIR\n"
    "replaces the scan; otherwise every .mp3 .wav .ogg .xm .it .s3m .mod file in\n"
    "DIR and its sub-folders is listed, files of a folder before its sub-folders,\n"
    "names in natural order. Control characters in a path or title (a tab, a\n"
    "line break) and bytes that are not UTF-8 are shown as \\xNN, so that each\n"
    "track is one line. Exit status 0, also when the list is empty.\n";

// One line a track whatever the names hold: control characters (a tab or
// a line break in a file name among them) come out escaped.
void printTrack(const Track& track) {
  const std::string line = shown(track.path) + "\t" + shown(track.title) + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
}

}  // namespace

int runTracks(Args args) {
  if (wantsHelp(args)) {
    std::fputs(kTracksHelp, stdout);
    return 0;
  }
  if (args.size() > 1) {
    std::fputs("larkspin-kit tracks: at most one folder\n", stderr);
    std::fputs(kTracksHelp, stderr);
    return 2;
  }
  const std::string root = args.empty() ? std::string(".") : std::string(args.front());
  if (!folderIdOf(root)) {
    printProblem("tracks", "'" + root + "' is not a folder");
    return 1;
  }
  VirtualFileSystem fileSystem;
  Playlist playlist;
  std::vector<M3uEntry> m3uEntries;
  bool m3uFound = false;
  TrackDiscovery(fileSystem, playlist, m3uEntries, m3uFound, root).buildPlaylist();
  for (const Track& track : playlist) printTrack(track);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace larkspin::kit
