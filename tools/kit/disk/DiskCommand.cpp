// larkspin-kit disk: a disk folder that plays on other machines: the player
// (with the maker's skin, title and web address carried in it), the music
// with its playlist, a launcher, a read-me for the listener, and the
// libraries the player needs beyond a desktop's base.
#include "disk/CarryingPlayer.h"
#include "disk/DiskLibraries.h"
#include "disk/DiskMusic.h"
#include "skin/DiskSkin.h"
#include "disk/DiskTexts.h"
#include "KitArgs.h"
#include "KitCommands.h"
#include "skin/PictureFiles.h"
#include "StagedOutput.h"
#include "TerminalText.h"
#include "app/WebAddress.h"
#include "platform/ProgramFolder.h"

#include <array>
#include <cstdio>

namespace larkspin::kit {

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage = "OUT --music DIR [--skin SKIN] [--title TEXT] [--web URL] [--player FILE]";

constexpr const char* kHelp =
    "usage: larkspin-kit disk OUT --music DIR [--skin SKIN] [--title TEXT] [--web URL]\n"
    "                             [--player FILE]\n"
    "\n"
    "Makes the folder OUT, a music disk that plays on other Linux desktops:\n"
    "\n"
    "  NAME           the player, named after the disk's title (night-songs for\n"
    "                 \"Night Songs\"; larkspin without one; music-player and\n"
    "                 lib-player for \"Music\" and \"Lib\"), carrying the disk's\n"
    "                 skin, title and web address\n"
    "  NAME.m3u       the playlist: DIR's own M3U order when DIR has one, else\n"
    "                 the order the player would play DIR in\n"
    "  music/         the tracks, copied from DIR\n"
    "  NAME.desktop   a launcher that starts the player in its own folder\n"
    "  README.txt     how to listen, the keys, the tracks\n"
    "  lib/           every library the player needs beyond a desktop's base\n"
    "                 (glibc, libstdc++, X11, ALSA); the player looks there first\n"
    "\n"
    "  --music DIR    the music: an M3U list in DIR, else every .mp3 .wav .ogg .xm\n"
    "                 .it .s3m .mod in DIR and below. Only regular files inside\n"
    "                 DIR go on the disk, links resolved: a playlist entry or a\n"
    "                 link that leads outside DIR, a named pipe, an empty or\n"
    "                 unreadable file is left out and named with the reason\n"
    "  --skin SKIN    a folder of pictures in place of the shipped ones, with an\n"
    "                 optional disk.ini (see 'larkspin-kit skin --help')\n"
    "  --title TEXT   the disk's title: the window's name and the tray tip\n"
    "  --web URL      the page the link button opens (http:// or https://)\n"
    "  --player FILE  the player to copy (default: larkspin beside the kit)\n"
    "\n"
    "OUT must not exist yet (or be an empty folder); it appears whole or not\n"
    "at all. Exits 0 when it is made, 1 with every problem on stderr, 2 for a\n"
    "usage error.\n";

constexpr std::array<std::string_view, 5> kOptions = {"--music", "--skin", "--title", "--web", "--player"};
constexpr std::string_view kPlayerName = "larkspin";

[[nodiscard]] std::optional<fs::path> playerToCopy(const OptionArgs& split, std::string& problem) {
  std::error_code error;
  if (const auto given = split.value("--player")) {
    if (fs::is_regular_file(*given, error)) return fs::path(*given);
    problem = std::string(*given) + ": no player there";
    return std::nullopt;
  }
  const fs::path beside = fs::path(programFolder().value_or(".")) / kPlayerName;
  if (fs::is_regular_file(beside, error)) return beside;
  problem = "no player beside the kit at " + beside.string() + "; name one with --player";
  return std::nullopt;
}

[[nodiscard]] bool writeText(const fs::path& path, const std::string& text, std::string& problem) {
  const auto* bytes = reinterpret_cast<const std::byte*>(text.data());
  if (writeFileBytes(path, {bytes, text.size()})) return true;
  problem = path.string() + ": cannot be written";
  return false;
}

struct DiskPlan {
  fs::path player;
  DiskMusic music;
  DiskSkin skin;
  std::string name;
};

// Everything that can be refused before a file is written.
[[nodiscard]] std::optional<DiskPlan> planDisk(const OptionArgs& split, std::vector<std::string>& problems) {
  DiskPlan plan;
  std::string problem;
  const std::optional<fs::path> player = playerToCopy(split, problem);
  if (!player) problems.push_back(problem);
  std::optional<DiskMusic> music = planDiskMusic(fs::path(*split.value("--music")), problem);
  if (!music) problems.push_back(problem);
  SkinRequest request;
  if (const auto skin = split.value("--skin")) request.folder = fs::path(*skin);
  if (const auto title = split.value("--title")) request.title = std::string(*title);
  if (const auto web = split.value("--web")) request.web = std::string(*web);
  std::optional<DiskSkin> skin = makeDiskSkin(request, problems);
  if (!player || !music || !skin) return std::nullopt;
  plan.player = *player;
  plan.music = std::move(*music);
  plan.skin = std::move(*skin);
  plan.name = diskFileName(plan.skin.settings.title);
  return plan;
}

[[nodiscard]] bool writeDisk(const DiskPlan& plan, const fs::path& disk, std::vector<SharedLibrary>& bundled,
                             std::string& problem) {
  const fs::path player = disk / plan.name;
  const std::span<const std::byte> archive = plan.skin.ownSkin ? plan.skin.archive : std::span<const std::byte>();
  if (!writeCarryingPlayer(plan.player, archive, player, problem)) return false;
  std::optional<std::vector<SharedLibrary>> libraries = bundleLibraries(player, disk / "lib", problem);
  if (!libraries || !loadsFromFolder(player, disk / "lib", problem)) return false;
  bundled = std::move(*libraries);
  const DiskIdentity builtIn = builtInIdentity();
  const ReadmeFacts facts{plan.skin.settings.title.value_or(builtIn.title), plan.name,
                          plan.skin.settings.web.value_or(builtIn.webAddress), &plan.music};
  return copyDiskMusic(plan.music, disk, problem) &&
         writeText(disk / (plan.name + ".m3u"), diskPlaylist(plan.music), problem) &&
         writeText(disk / (plan.name + ".desktop"), desktopEntry(facts.title, plan.name), problem) &&
         writeText(disk / "README.txt", listenerReadme(facts), problem);
}

[[nodiscard]] uintmax_t folderSize(const fs::path& folder) {
  uintmax_t total = 0;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file(error)) total += it->file_size(error);
  }
  return total;
}

void printSummary(const DiskPlan& plan, const fs::path& disk, const std::vector<SharedLibrary>& bundled) {
  std::printf("disk: %s (%ju bytes)\n", shown(disk.string()).c_str(), folderSize(disk));
  std::printf("player: %s (%s)\n", plan.name.c_str(), plan.skin.ownSkin ? "carries the disk's skin" : "its own skin");
  std::printf("tracks: %zu (%s)\n", plan.music.tracks.size(),
              plan.music.fromPlaylist ? "in the order of the folder's playlist" : "in the player's order");
  for (const LeftOutTrack& track : plan.music.leftOut)
    std::printf("left out: %s (%s)\n", shown(track.track).c_str(), shown(track.reason).c_str());
  for (const std::string& file : plan.skin.taken) std::printf("skin: %s\n", shown(file).c_str());
  for (const std::string& file : plan.skin.passedOver)
    std::printf("passed over (not a skin file): %s\n", shown(file).c_str());
  for (const SharedLibrary& library : bundled) {
    std::error_code error;
    std::printf("lib/%s (%ju bytes)\n", library.soname.c_str(), fs::file_size(disk / "lib" / library.soname, error));
  }
}

}  // namespace

int runDisk(Args args) {
  if (wantsHelp(args)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  const std::optional<OptionArgs> split = splitOptions(args, kOptions);
  if (!split || split->positional.size() != 1 || !split->value("--music")) return usageError("disk", kUsage);
  std::vector<std::string> problems;
  const std::optional<DiskPlan> plan = planDisk(*split, problems);
  std::string problem;
  const std::unique_ptr<StagedTree> out = plan ? StagedTree::create(fs::path(split->positional[0]), problem) : nullptr;
  std::vector<SharedLibrary> bundled;
  if (out && writeDisk(*plan, out->staging(), bundled, problem) && out->commit(problem)) {
    printSummary(*plan, fs::path(split->positional[0]), bundled);
    return 0;
  }
  if (!problem.empty()) problems.push_back(problem);
  reportProblems("disk", problems);
  return 1;
}

}  // namespace larkspin::kit
