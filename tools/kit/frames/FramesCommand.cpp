// larkspin-kit frames: the player's cover as it reacts to a music file,
// drawn offline by the player's own frame update, one PNG per 10 ms frame.
#include "frames/FrameJob.h"
#include "KitArgs.h"
#include "KitCommands.h"
#include "frames/OfflinePlayer.h"
#include "images/PngFile.h"
#include "StagedOutput.h"

#include <cstdio>
#include <string>

namespace larkspin::kit {

namespace {

constexpr const char* kUsage = "FILE OUTDIR [SECONDS] [--from SECONDS] [--scene cover|closing] [--skin PAK]";
constexpr double kDefaultSeconds = 10.0;

constexpr const char* kHelp =
    "usage: larkspin-kit frames FILE OUTDIR [SECONDS] [--from SECONDS]\n"
    "                           [--scene cover|closing] [--skin PAK]\n"
    "\n"
    "Plays FILE in the player, offline, and writes every frame the player draws\n"
    "as OUTDIR/frame-00000.png, frame-00001.png, ...: 100 frames a second of\n"
    "music (default 10 seconds, at most 600), each the whole window (430 x 248\n"
    "with the shipped skin) with its alpha. The frames are those of the player's\n"
    "own frame update; the spectrum of each is taken from the sound heard at that\n"
    "moment, and frame n shows the player (n + 1) x 10 ms into the track.\n"
    "\n"
    "  --from SECONDS   start writing that far into the track (the frames before\n"
    "                   are drawn but not written, so the cover is in the state\n"
    "                   the player would have there)\n"
    "  --scene SCENE    'cover' (default) or 'closing': the scene the player is\n"
    "                   in, fully shown, when FILE starts\n"
    "  --skin PAK       take the skin from this archive instead of the shipped one\n"
    "\n"
    "OUTDIR is made if it is missing; frame files of an earlier run in it are\n"
    "replaced. The frames appear in OUTDIR only when all are written. Exits 1,\n"
    "leaving nothing behind, when FILE or the skin does not load or OUTDIR\n"
    "cannot be written.\n";

// Padding to five digits makes the names sort in frame order. The longest job, 600 seconds, ends
// at index 59999, so the width holds. Any change here must be matched in isFrameName, which
// recognises these names.
[[nodiscard]] std::string frameName(uint32_t index) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%05u.png", static_cast<unsigned>(index));
  return name;
}

// An earlier run's frame: "frame-", five digits, ".png".
[[nodiscard]] bool isFrameName(const std::string& name) {
  // 6 characters of prefix, 5 digits and 4 of extension. Testing the length first keeps the digit
  // loop inside the string and leaves exactly positions 6 to 10 to check.
  constexpr size_t kLength = 15;
  if (name.size() != kLength || !name.starts_with("frame-") || !name.ends_with(".png")) return false;
  for (size_t i = 6; i < 11; ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  return true;
}

// Frames go to the staging folder and reach OUTDIR only through the commit, which runs only if
// playFrames got through every frame. When a PNG fails, its sink returns false, playing stops at
// once and the commit is skipped, with the reason already in `problem`. The commit is given
// isFrameName so that it can tell an earlier run's frames from other files in OUTDIR.
[[nodiscard]] bool writeFrames(OfflinePlayer& player, const FrameJob& job, std::string& problem) {
  const std::unique_ptr<StagedFolder> out = StagedFolder::create(job.output, "frames", problem);
  if (!out) return false;
  const auto writeFrame = [&](uint32_t index, const WindowPicture& picture) {
    return writePng(out->staging() / frameName(index), picture.view(), problem);
  };
  return playFrames(player, job, "frames", writeFrame) && out->commit(isFrameName, problem);
}

}  // namespace

int runFrames(Args args) {
  // The values fill FrameCommand in the order of its fields; the two numbers are both doubles, so
  // swapping the default and the maximum would still compile.
  return runFrameCommand(args, {"frames", kUsage, kHelp, kDefaultSeconds, kMaxSeconds, writeFrames});
}

}  // namespace larkspin::kit
