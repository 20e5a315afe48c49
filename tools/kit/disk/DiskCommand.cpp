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
#include "music/DiskLoudness.h"
#include "app/WebAddress.h"
#include "platform/ProgramFolder.h"
#include "vfs/Utf8Path.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace larkspin::kit {

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "OUT --music DIR [--skin SKIN] [--title TEXT] [--web URL] [--player FILE] [--loudness LUFS|off]";

constexpr const char* kHelp =
    "usage: larkspin-kit disk OUT --music DIR [--skin SKIN] [--title TEXT] [--web URL]\n"
    "                             [--player FILE] [--loudness LUFS|off]\n"
    "\n"
    "Makes the folder OUT, a music disk that plays on other Linux desktops:\n"
    "\n"
    "  NAME           the player, named after the disk's title (night-songs for\n"
    "                 \"Night Songs\"; larkspin without one), carrying the disk's\n"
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
    "                 .it .s3m .mod in DIR and below\n"
    "  --skin SKIN    a folder of pictures in place of the shipped ones, with an\n"
    "                 optional disk.ini (see 'larkspin-kit skin --help')\n"
    "  --title TEXT   the disk's title: the window's name and the tray tip\n"
    "  --web URL      the page the link button opens (http:// or https://)\n"
    "  --player FILE  the player to copy (default: larkspin beside the kit)\n"
    "  --loudness LUFS|off\n"
    "                 every track measured as 'larkspin-kit check' measures it\n"
    "                 and given the gain, stored in NAME.m3u, that brings it to\n"
    "                 LUFS (default -16, from -40 to -5), less where its true\n"
    "                 peak would pass -1 dBTP; off stores none\n"
    "\n"
    "OUT must not exist yet (or be an empty folder); it appears whole or not\n"
    "at all. Exits 0 when it is made, 1 with every problem on stderr, 2 for a\n"
    "usage error.\n";

constexpr std::array<std::string_view, 6> kOptions = {"--music",  "--skin",   "--title",
                                                      "--web",    "--player", "--loudness"};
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
  std::printf("disk: %s (%ju bytes)\n", disk.string().c_str(), folderSize(disk));
  std::printf("player: %s (%s)\n", plan.name.c_str(), plan.skin.ownSkin ? "carries the disk's skin" : "its own skin");
  std::printf("tracks: %zu (%s)\n", plan.music.tracks.size(),
              plan.music.fromPlaylist ? "in the order of the folder's playlist" : "in the player's order");
  for (const std::string& file : plan.skin.taken) std::printf("skin: %s\n", file.c_str());
  for (const std::string& file : plan.skin.passedOver) std::printf("passed over (not a skin file): %s\n", file.c_str());
  for (const SharedLibrary& library : bundled) {
    std::error_code error;
    std::printf("lib/%s (%ju bytes)\n", library.soname.c_str(), fs::file_size(disk / "lib" / library.soname, error));
  }
}

// Every track measured, each given the gain that evens the disk's loudness.
void evenLoudness(DiskMusic& music, const LoudnessChoice& choice) {
  std::vector<std::string> files;
  for (const DiskTrack& track : music.tracks) files.push_back(utf8FromPath(track.source));
  const std::vector<std::optional<float>> gains = measureDiskGains(files, choice, "disk");
  for (std::size_t i = 0; i < gains.size(); ++i) music.tracks[i].gainDb = gains[i];
}

void printLoudness(const DiskMusic& music, const LoudnessChoice& choice) {
  if (!choice.targetLufs) {
    std::printf("loudness: as each track is (--loudness off)\n");
    return;
  }
  const auto evened = std::count_if(music.tracks.begin(), music.tracks.end(),
                                    [](const DiskTrack& track) { return track.gainDb.has_value(); });
  std::printf("loudness: %td of %zu tracks evened to %.1f LUFS, true peaks at most %.0f dBTP\n", evened,
              music.tracks.size(), *choice.targetLufs, kTruePeakCeilingDbtp);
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
  std::string loudnessProblem;
  const std::optional<LoudnessChoice> loudness = parseLoudnessChoice(split->value("--loudness"), loudnessProblem);
  if (!loudness) {
    std::fprintf(stderr, "larkspin-kit disk: %s\n", loudnessProblem.c_str());
    return usageError("disk", kUsage);
  }
  std::optional<DiskPlan> plan = planDisk(*split, problems);
  std::string problem;
  const std::unique_ptr<StagedTree> out = plan ? StagedTree::create(fs::path(split->positional[0]), problem) : nullptr;
  if (out) evenLoudness(plan->music, *loudness);
  std::vector<SharedLibrary> bundled;
  if (out && writeDisk(*plan, out->staging(), bundled, problem) && out->commit(problem)) {
    printSummary(*plan, fs::path(split->positional[0]), bundled);
    printLoudness(plan->music, *loudness);
    return 0;
  }
  if (!problem.empty()) problems.push_back(problem);
  reportProblems("disk", problems);
  return 1;
}

}  // namespace larkspin::kit
