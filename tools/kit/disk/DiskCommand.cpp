// larkspin-kit disk: a disk folder that plays on other machines, Linux and
// Windows alike: a player for each system (carrying the maker's skin, title
// and web address), the music with its playlist, a launcher, a read-me for
// the listener and, for a developer's Linux player, the libraries it needs
// beyond a desktop's base.
#include "KitArgs.h"
#include "KitCommands.h"
#include "StagedOutput.h"
#include "TerminalText.h"
#include "app/WebAddress.h"
#include "disk/CarryingPlayer.h"
#include "disk/DiskLibraries.h"
#include "disk/DiskMusic.h"
#include "disk/DiskPlayers.h"
#include "disk/DiskTexts.h"
#include "music/DiskLoudness.h"
#include "platform/ProgramFolder.h"
#include "skin/DiskSkin.h"
#include "skin/PictureFiles.h"
#include "vfs/Utf8Path.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace larkspin::kit {

namespace {

namespace fs = std::filesystem;

// The short form that usageError gets. An option added here belongs in kHelp and kOptions too.
constexpr const char* kUsage =
    "OUT --music DIR [--skin SKIN] [--title TEXT] [--web URL] [--player FILE] [--windows-player FILE] "
    "[--only linux|windows] [--loudness LUFS|off]";

// The bytes \xc3\xa9 are UTF-8 for an accented e. A hex escape swallows every hex digit after it,
// so a digit or a letter from a to f typed straight after one would change the byte.
constexpr const char* kHelp =
    "usage: larkspin-kit disk OUT --music DIR [--skin SKIN] [--title TEXT] [--web URL]\n"
    "                             [--player FILE] [--windows-player FILE]\n"
    "                             [--only linux|windows] [--loudness LUFS|off]\n"
    "\n"
    "Makes the folder OUT, a music disk that plays on other machines, Linux and\n"
    "Windows alike:\n"
    "\n"
    "  NAME           the Linux player, named after the disk's title (night-songs\n"
    "                 for \"Night Songs\", cafe for \"Caf\xc3\xa9\"; larkspin without one;\n"
    "                 music-player and lib-player for \"Music\" and \"Lib\"),\n"
    "                 carrying the disk's skin, title and web address\n"
    "  NAME.exe       the Windows player, carrying the same\n"
    "  NAME.m3u       the playlist: DIR's own M3U order when DIR has one, else\n"
    "                 the order the player would play DIR in\n"
    "  music/         the tracks, copied from DIR\n"
    "  NAME.desktop   a launcher that starts the Linux player in its own folder\n"
    "  README.txt     how to listen on each system, the keys, the tracks\n"
    "  lib/           only for a developer's build of the Linux player: the\n"
    "                 libraries it needs beyond a desktop's base (glibc, X11,\n"
    "                 ALSA); a release's player needs none and runs on glibc 2.31\n"
    "                 and later\n"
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
    "  --player FILE  the Linux player to copy (default: larkspin beside the kit)\n"
    "  --windows-player FILE\n"
    "                 the Windows player to copy (default: larkspin.exe beside\n"
    "                 the kit)\n"
    "  --only linux|windows\n"
    "                 a disk for one system: that system's player alone\n"
    "  --loudness LUFS|off\n"
    "                 every track measured as 'larkspin-kit check' measures it\n"
    "                 and given the gain, stored in NAME.m3u, that brings it to\n"
    "                 LUFS (default -16, from -40 to -5), less where its true\n"
    "                 peak would pass -1 dBTP; off stores none\n"
    "\n"
    "The Linux player goes on the disk without its symbols and debugging\n"
    "information. OUT must not exist yet (or be an empty folder); it appears\n"
    "whole or not at all. Exits 0 when it is made, 1 with every problem on\n"
    "stderr, 2 for a usage error.\n";

// The names splitOptions is given. The array's size is written out, so a ninth option needs the 8
// raised, or the list does not compile.
constexpr std::array<std::string_view, 8> kOptions = {"--music",  "--skin",           "--title", "--web",
                                                      "--player", "--windows-player", "--only",  "--loudness"};

// Used for the playlist, the launcher and the read-me. std::byte may view the bytes of any object,
// so the text goes to writeFileBytes without a copy.
[[nodiscard]] bool writeText(const fs::path& path, const std::string& text, std::string& problem) {
  const auto* bytes = reinterpret_cast<const std::byte*>(text.data());
  if (writeFileBytes(path, {bytes, text.size()})) return true;
  problem = path.string() + ": cannot be written";
  return false;
}

// The players asked for; nothing for an --only that names no system.
[[nodiscard]] std::optional<PlayerRequest> playerRequest(const OptionArgs& split) {
  PlayerRequest request;
  if (const auto given = split.value("--player")) request.linuxPlayer = fs::path(*given);
  if (const auto given = split.value("--windows-player")) request.windowsPlayer = fs::path(*given);
  // Without --only both flags keep the values PlayerRequest starts with. "linux" gives forLinux
  // true and forWindows false, "windows" the reverse; the comparison is exact, so "Linux" is a
  // usage error.
  if (const auto only = split.value("--only")) {
    if (*only != "linux" && *only != "windows") return std::nullopt;
    request.forLinux = *only == "linux";
    request.forWindows = *only == "windows";
  }
  return request;
}

// What is settled before writing starts. evenLoudness still adds the gains to music afterwards;
// from then on the plan is only read.
struct DiskPlan {
  std::vector<DiskPlayer> players;
  DiskMusic music;
  DiskSkin skin;
  // The stem the disk's own files share: night-songs gives night-songs.m3u and
  // night-songs.desktop, and playerFileName builds the players' names from it.
  std::string name;
};

// Everything that can be refused before a file is written.
[[nodiscard]] std::optional<DiskPlan> planDisk(const OptionArgs& split, const PlayerRequest& playersAsked,
                                               std::vector<std::string>& problems) {
  DiskPlan plan;
  std::string problem;
  // Players, music and skin are each tried even when an earlier one was refused, and the results
  // are tested together further down, so one run reports the problems of all three.
  std::optional<std::vector<DiskPlayer>> players =
      prepareDiskPlayers(playersAsked, fs::path(programFolder().value_or(".")), problems);
  // The value is taken without a test because runDisk has already turned away a command line
  // without --music.
  std::optional<DiskMusic> music = planDiskMusic(fs::path(*split.value("--music")), problem);
  if (!music) problems.push_back(problem);
  SkinRequest request;
  if (const auto skin = split.value("--skin")) request.folder = fs::path(*skin);
  if (const auto title = split.value("--title")) request.title = std::string(*title);
  if (const auto web = split.value("--web")) request.web = std::string(*web);
  std::optional<DiskSkin> skin = makeDiskSkin(request, problems);
  // By now each refusal has left its text in problems; the caller gets only the missing plan.
  if (!players || !music || !skin) return std::nullopt;
  plan.players = std::move(*players);
  plan.music = std::move(*music);
  plan.skin = std::move(*skin);
  // The title comes from the settings makeDiskSkin returned, not straight from --title, so the
  // file names and the read-me go by the same title.
  plan.name = diskFileName(plan.skin.settings.title);
  return plan;
}

// Each player with the disk's archive; a developer's Linux player with the
// libraries it needs in lib/.
[[nodiscard]] bool writePlayers(const DiskPlan& plan, const fs::path& disk, std::vector<SharedLibrary>& bundled,
                                std::string& problem) {
  // A disk without a skin of its own gets an empty span, for which writeCarryingPlayer adds
  // neither archive nor trailer. Otherwise the span looks into plan, which outlives the loop.
  const std::span<const std::byte> archive = plan.skin.ownSkin ? plan.skin.archive : std::span<const std::byte>();
  for (const DiskPlayer& player : plan.players) {
    const fs::path target = disk / playerFileName(player.system, plan.name);
    if (!writeCarryingPlayer(player.program, archive, target, problem)) return false;
    // Windows players and portable Linux players are finished once written; only a developer's
    // Linux player goes on to the library steps.
    if (player.system != PlayerSystem::Linux || player.portable()) continue;
    // The loader is asked about the copy on the disk, so that copy must be written first.
    std::optional<std::vector<SharedLibrary>> libraries = bundleLibraries(target, disk / "lib", problem);
    // The second look at the loader only makes sense once lib/ is filled: it shows whether the
    // player really picks up the copies there instead of the machine's own libraries.
    if (!libraries || !loadsFromFolder(target, disk / "lib", problem)) return false;
    bundled = std::move(*libraries);
  }
  return true;
}

[[nodiscard]] bool carries(const DiskPlan& plan, PlayerSystem system) {
  return std::any_of(plan.players.begin(), plan.players.end(),
                     [system](const DiskPlayer& player) { return player.system == system; });
}

// Fills `disk`, which runDisk makes the staging folder. The steps are joined by &&, so the first
// failure skips the rest and `problem` holds that step's text.
[[nodiscard]] bool writeDisk(const DiskPlan& plan, const fs::path& disk, std::vector<SharedLibrary>& bundled,
                             std::string& problem) {
  const DiskIdentity builtIn = builtInIdentity();
  // Title and web address fall back to the built-in identity when the disk sets none. The facts
  // keep a pointer to plan.music, so they must not outlive the plan.
  ReadmeFacts facts{plan.skin.settings.title.value_or(builtIn.title), plan.name,
                    plan.skin.settings.web.value_or(builtIn.webAddress), &plan.music};
  facts.forLinux = carries(plan, PlayerSystem::Linux);
  facts.forWindows = carries(plan, PlayerSystem::Windows);
  // The same condition under which writePlayers gathers lib/, so the read-me speaks of libraries
  // exactly when that step ran. Change both together.
  facts.libraries = std::any_of(plan.players.begin(), plan.players.end(), [](const DiskPlayer& player) {
    return player.system == PlayerSystem::Linux && !player.portable();
  });
  // The playlist text takes in the gains, so evenLoudness has to run before this. The launcher is
  // skipped, and counts as done, when no Linux player is on the disk.
  return writePlayers(plan, disk, bundled, problem) && copyDiskMusic(plan.music, disk, problem) &&
         writeText(disk / (plan.name + ".m3u"), diskPlaylist(plan.music), problem) &&
         (!facts.forLinux || writeText(disk / (plan.name + ".desktop"), desktopEntry(facts.title, plan.name), problem)) &&
         writeText(disk / "README.txt", listenerReadme(facts), problem);
}

// Adds up the regular files at every depth; folders themselves count nothing. A folder that cannot
// be opened at the start gives 0. The calls take an error code because this runs after the disk is
// committed, when only the summary is left to print.
[[nodiscard]] uintmax_t folderSize(const fs::path& folder) {
  uintmax_t total = 0;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file(error)) total += it->file_size(error);
  }
  return total;
}

// `disk` is the finished folder here, not the staging one. The file name is built again by the
// same playerFileName call as in writePlayers, so the size is looked up under the name that was
// written.
void printPlayer(const DiskPlan& plan, const DiskPlayer& player, const fs::path& disk) {
  const std::string file = playerFileName(player.system, plan.name);
  std::error_code error;
  std::printf("player: %s (%s, %ju bytes, %s%s)\n", file.c_str(),
              player.system == PlayerSystem::Linux ? "Linux" : "Windows", fs::file_size(disk / file, error),
              plan.skin.ownSkin ? "carries the disk's skin" : "its own skin",
              player.stripped ? "; symbols and debugging information left out" : "");
  // The note is for a developer's Linux player alone. With beyondBase empty it names just the
  // glibc version, since lib/ then has nothing to offer.
  if (player.system != PlayerSystem::Linux || player.portable()) return;
  std::printf("note: %s is a developer's build: it needs glibc %s%s; the Linux player of a release needs\n"
              "      glibc 2.31 and nothing beside it\n",
              file.c_str(), player.newestGlibc.c_str(),
              player.beyondBase.empty() ? "" : " and the libraries in lib/");
}

// Called only after commit has succeeded, because the sizes are read from the folder under its
// final name.
void printSummary(const DiskPlan& plan, const fs::path& disk, const std::vector<SharedLibrary>& bundled) {
  std::printf("disk: %s (%ju bytes)\n", shown(disk.string()).c_str(), folderSize(disk));
  for (const DiskPlayer& player : plan.players) printPlayer(plan, player, disk);
  std::printf("tracks: %zu (%s)\n", plan.music.tracks.size(),
              plan.music.fromPlaylist ? "in the order of the folder's playlist" : "in the player's order");
  for (const LeftOutTrack& track : plan.music.leftOut)
    std::printf("left out: %s (%s)\n", shown(track.track).c_str(), shown(track.reason).c_str());
  for (const std::string& file : plan.skin.taken) std::printf("skin: %s\n", shown(file).c_str());
  for (const std::string& file : plan.skin.passedOver)
    std::printf("passed over (not a skin file): %s\n", shown(file).c_str());
  // Empty unless a developer's Linux player was bundled. library.path was set while the disk stood
  // in its staging folder, so the size is looked up by soname under the finished disk instead.
  for (const SharedLibrary& library : bundled) {
    std::error_code error;
    std::printf("lib/%s (%ju bytes)\n", library.soname.c_str(), fs::file_size(disk / "lib" / library.soname, error));
  }
}

// Every track measured, each given the gain that evens the disk's loudness.
void evenLoudness(DiskMusic& music, const LoudnessChoice& choice) {
  // The source files are measured, not the copies, so this can run before any music is on the
  // disk. A track the playlist names twice is listed twice, which keeps the positions in step with
  // music.tracks.
  std::vector<std::string> files;
  for (const DiskTrack& track : music.tracks) files.push_back(utf8FromPath(track.source));
  const std::vector<std::optional<float>> gains = measureDiskGains(files, choice, "disk");
  // Gains are matched to tracks by position alone: entry 3 goes to track 3. A track whose gain is
  // empty stays on the disk, and diskPlaylist writes no gain line for it.
  for (std::size_t i = 0; i < gains.size(); ++i) music.tracks[i].gainDb = gains[i];
}

void printLoudness(const DiskMusic& music, const LoudnessChoice& choice) {
  // An empty target stands for "off". Returning here is also what lets the line at the end read
  // targetLufs without a test.
  if (!choice.targetLufs) {
    std::printf("loudness: as each track is (--loudness off)\n");
    return;
  }
  // Tracks without a gain are left out of the count but not out of the total: 12 tracks with 11
  // gains print "11 of 12 tracks evened".
  const auto evened = std::count_if(music.tracks.begin(), music.tracks.end(),
                                    [](const DiskTrack& track) { return track.gainDb.has_value(); });
  std::printf("loudness: %td of %zu tracks evened to %.1f LUFS, true peaks at most %.0f dBTP\n", evened,
              music.tracks.size(), *choice.targetLufs, kTruePeakCeilingDbtp);
}

}  // namespace

// Runs in stages: the arguments are checked first and end in a usage error, then planDisk gathers
// every refusal, and only then is a staging folder made, filled and committed.
int runDisk(Args args) {
  if (wantsHelp(args)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  const std::optional<OptionArgs> split = splitOptions(args, kOptions);
  // Exactly one positional argument, OUT, is accepted, and --music is required; planDisk and the
  // code below use both without asking again.
  if (!split || split->positional.size() != 1 || !split->value("--music")) return usageError("disk", kUsage);
  const std::optional<PlayerRequest> playersAsked = playerRequest(*split);
  if (!playersAsked) return usageError("disk", kUsage);
  std::vector<std::string> problems;
  std::string loudnessProblem;
  // A missing --loudness is passed on as an empty value, so the default is chosen in
  // parseLoudnessChoice. A bad value prints its own reason before the usage line.
  const std::optional<LoudnessChoice> loudness = parseLoudnessChoice(split->value("--loudness"), loudnessProblem);
  if (!loudness) {
    std::fprintf(stderr, "larkspin-kit disk: %s\n", loudnessProblem.c_str());
    return usageError("disk", kUsage);
  }
  std::optional<DiskPlan> plan = planDisk(*split, *playersAsked, problems);
  std::string problem;
  // Without a plan no staging folder is made, so a refused disk leaves OUT untouched. In that case
  // `problem` stays empty, since planDisk reports through `problems`.
  const std::unique_ptr<StagedTree> out = plan ? StagedTree::create(fs::path(split->positional[0]), problem) : nullptr;
  // Measuring waits until the staging folder exists, so an OUT that cannot be used ends the
  // command before every track is measured. It still has to come before writeDisk, which stores
  // the gains in the playlist.
  if (out) evenLoudness(plan->music, *loudness);
  std::vector<SharedLibrary> bundled;
  // commit is last in the chain: OUT appears only after every file has been written, and a failed
  // write never reaches it.
  if (out && writeDisk(*plan, out->staging(), bundled, problem) && out->commit(problem)) {
    printSummary(*plan, fs::path(split->positional[0]), bundled);
    printLoudness(plan->music, *loudness);
    return 0;
  }
  // Holds text only when staging, writing or committing failed. The test keeps a blank problem
  // from being reported after a refused plan.
  if (!problem.empty()) problems.push_back(problem);
  reportProblems("disk", problems);
  return 1;
}

}  // namespace larkspin::kit
