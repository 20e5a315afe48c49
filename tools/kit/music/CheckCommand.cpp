// larkspin-kit check [DIR]: what the player would play in DIR, in its
// order, each track measured as the player renders it, with what a disk
// maker should hear about before the disk goes out.
#include <cmath>
#include <cstdio>
#include <string>

#include "KitCommands.h"
#include "ProgressLine.h"
#include "TerminalText.h"
#include "music/FolderCheck.h"
#include "playlist/FolderListing.h"

namespace larkspin::kit {
namespace {

constexpr const char* kCheckHelp =
    "usage: larkspin-kit check [DIR]\n"
    "\n"
    "Checks a folder of music, or a disk made by 'larkspin-kit disk' (default:\n"
    "the current folder). Lists the tracks the player would play there, in its\n"
    "order (the folder's playlist, else the scan of 'larkspin-kit tracks'), and\n"
    "for each: its EBU R128 integrated loudness (LUFS) and true peak (dBTP),\n"
    "measured on the player's own rendering of the whole track (a module once\n"
    "through, at most 15 minutes), its length as the player reports it, its\n"
    "kind, then notes beneath it:\n"
    "\n"
    "  error    it does not load (and why), or the playlist names nothing there\n"
    "  warning  a playlist entry that finds its file only with another letter\n"
    "           case or separator; a module that loops (still sounding where it\n"
    "           starts over, so the player cuts it off); a short track; clipping;\n"
    "           a step of 5 LU or more in loudness from the track before; a\n"
    "           duplicate; a name Windows or a zip file may not keep\n"
    "  gain     the gain the disk's playlist stores, and the loudness heard\n"
    "\n"
    "then notes on the folder (music the playlist leaves out, names that differ\n"
    "only in letter case) and a summary line. Tracks are measured on every core;\n"
    "progress goes to stderr.\n"
    "\n"
    "Exit status 1 when a track does not load or a playlist entry names\n"
    "nothing, 2 for a usage error, else 0 (warnings included).\n";

// The prefix of a note's line. Info has none, so such a note prints as plain text.
[[nodiscard]] const char* levelWord(CheckNote::Level level) {
  switch (level) {
    case CheckNote::Level::Info:
      return "";
    case CheckNote::Level::Warning:
      return "warning: ";
    case CheckNote::Level::Error:
      return "error: ";
  }
  // Reached by a value outside the enumerators; without it the function would end with no return
  // value.
  return "";
}

[[nodiscard]] std::string decibels(double value) {
  // Covers minus infinity too, so the column shows "<-70" and not "-inf". Exactly -70.0 still
  // prints as a number.
  if (value == -HUGE_VAL || value < -70.0) return "<-70";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

[[nodiscard]] std::string minutes(double seconds) {
  // Written as a negation so that NaN, which fails the comparison, gives "?" just as a negative
  // length does.
  if (!(seconds >= 0.0)) return "?";
  // Rounds before splitting into minutes and seconds, so the seconds part cannot show 60: 119.6
  // becomes 120 and prints as 2:00.
  const auto whole = static_cast<long>(std::lround(seconds));
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  return text;
}

// The length of a module counts orders, not time, so it is named with its unit; the playing time
// has its own column, filled by minutes().
[[nodiscard]] std::string kindOf(const CheckedTrack& checked) {
  if (checked.loudness.kind == engine::ChannelKind::Stream) return "stream";
  return "module, " + std::to_string(checked.loudness.length) + " orders";
}

// The text can carry names from the folder or its playlist, so it goes through shown() like the
// paths in printTrack().
void printNote(const CheckNote& note, const char* indent) {
  std::printf("%s%s%s\n", indent, levelWord(note.level), shown(note.text).c_str());
}

// Prints one row under the heading of runCheck(), then the track's notes indented beneath it. The
// field widths here and in that heading have to change together.
void printTrack(std::size_t number, const CheckedTrack& checked) {
  const TrackLoudness& loudness = checked.loudness;
  if (checked.plays()) {
    std::printf("%3llu %7s %7s %7s  %-18s %s\n", static_cast<unsigned long long>(number),
                decibels(loudness.integratedLufs).c_str(), decibels(loudness.truePeakDbtp).c_str(),
                minutes(loudness.lengthSeconds).c_str(), kindOf(checked).c_str(), shown(checked.track.path).c_str());
  } else {
    // A track that does not play has no measurements to show, so dashes fill the same widths and
    // its path stays in the last column.
    std::printf("%3llu %7s %7s %7s  %-18s %s\n", static_cast<unsigned long long>(number), "-", "-", "-", "-",
                shown(checked.track.path).c_str());
  }
  for (const CheckNote& note : checked.notes) printNote(note, "      ");
}

// "1 track", "2 tracks".
[[nodiscard]] std::string counted(std::size_t count, const char* noun) {
  // Adds a plain "s" for every count but 1, 0 included ("0 errors"), so it suits nouns with a
  // regular plural.
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// Counts the tracks that play and finds the range of their loudness as heard, then prints both on
// one line with the totals of errors and warnings that checkFolder() has already made.
void printSummary(const FolderCheck& check) {
  std::size_t playing = 0;
  // The range starts inside out, so the first measured track sets both ends.
  double quietest = HUGE_VAL;
  double loudest = -HUGE_VAL;
  for (const CheckedTrack& checked : check.tracks) {
    if (!checked.plays()) continue;
    ++playing;
    // A track too quiet to measure still counts as playing, but its minus infinity would swallow
    // the low end of the range.
    if (!std::isfinite(checked.loudness.integratedLufs)) continue;
    quietest = std::min(quietest, checked.heardLufs());
    loudest = std::max(loudest, checked.heardLufs());
  }
  std::printf("check: %s, %llu play, %s, %s", counted(check.tracks.size(), "track").c_str(),
              static_cast<unsigned long long>(playing),
              counted(static_cast<std::size_t>(check.errors), "error").c_str(),
              counted(static_cast<std::size_t>(check.warnings), "warning").c_str());
  // False while no track has set the range, which leaves this part out. With one measured track
  // both ends are equal and are printed.
  if (quietest <= loudest) std::printf("; heard from %.1f to %.1f LUFS", quietest, loudest);
  std::printf("\n");
}

}  // namespace

// Runs the whole check first and prints afterwards, so the report on stdout comes in one piece. A
// wrong call or a folder that cannot be found ends with 2 before any track is measured.
int runCheck(Args args) {
  if (wantsHelp(args)) {
    std::fputs(kCheckHelp, stdout);
    return 0;
  }
  if (args.size() > 1) {
    std::fputs("larkspin-kit check: at most one folder\n", stderr);
    std::fputs(kCheckHelp, stderr);
    return 2;
  }
  const std::string root = args.empty() ? std::string(".") : std::string(args.front());
  if (!folderIdOf(root)) {
    std::fprintf(stderr, "larkspin-kit check: '%s' is not a folder\n", shown(root).c_str());
    return 2;
  }
  FolderCheck check;
  {
    // Made at the first progress call, which is where the number of tracks becomes known. The
    // enclosing block destroys it before the report starts, so that the two do not mix on a
    // terminal.
    std::unique_ptr<ProgressLine> progress;
    check = checkFolder(root, [&](std::size_t done, std::size_t total) {
      if (!progress) progress = std::make_unique<ProgressLine>("check", total, "tracks measured");
      progress->update(done);
    });
  }
  const std::string tracks = counted(check.tracks.size(), "track");
  if (check.playlistFile.empty()) {
    std::printf("%s: %s in the player's order (no playlist)\n", shown(root).c_str(), tracks.c_str());
  } else {
    std::printf("%s: %s in the order of its playlist %s\n", shown(root).c_str(), tracks.c_str(),
                shown(check.playlistFile).c_str());
  }
  if (!check.tracks.empty()) std::printf("  #    LUFS    dBTP  length  kind               track\n");
  // Numbers start at 1, as they do in the notes that refer to another track ("the same file as
  // track 3").
  for (std::size_t i = 0; i < check.tracks.size(); ++i) printTrack(i + 1, check.tracks[i]);
  for (const CheckNote& note : check.notes) printNote(note, "");
  printSummary(check);
  // Output is buffered, so a failed write, to a full disk for instance, may first show here. A
  // report that did not get out must not end with status 0.
  if (std::fflush(stdout) != 0) return 1;
  return check.errors > 0 ? 1 : 0;
}

}  // namespace larkspin::kit
