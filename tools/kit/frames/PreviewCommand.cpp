// larkspin-kit preview: the frames of larkspin-kit frames as one animated
// picture that browsers show (animated WebP, 50 frames a second).
#include "frames/FrameJob.h"
#include "KitArgs.h"
#include "KitCommands.h"
#include "frames/OfflinePlayer.h"
#include "StagedOutput.h"
#include "images/WebpAnimation.h"

#include <cstdio>
#include <string>

namespace larkspin::kit {

namespace {

constexpr const char* kUsage = "FILE OUT [SECONDS] [--from SECONDS] [--scene cover|closing] [--skin PAK]";
constexpr double kDefaultSeconds = 6.0;
// Every second player frame is kept: 20 ms a picture.
constexpr uint32_t kFrameStep = 2;
// Length of one player frame, not of one kept picture: timestamps are computed from the player's
// frame index, which also counts the dropped frames.
constexpr int32_t kFrameMs = 10;

constexpr const char* kHelp =
    "usage: larkspin-kit preview FILE OUT [SECONDS] [--from SECONDS]\n"
    "                            [--scene cover|closing] [--skin PAK]\n"
    "\n"
    "Plays FILE in the player, offline, like 'larkspin-kit frames', and writes\n"
    "what the window shows as one animated WebP picture to OUT: 50 frames a\n"
    "second (every second frame of the player), alpha kept, looping; default 6\n"
    "seconds, at most 60 (a minute takes a minute or so and makes some 24 MB).\n"
    "Browsers show it, so it can go in a web page or a README. The options are\n"
    "those of 'larkspin-kit frames'.\n"
    "\n"
    "OUT is written whole or not at all, never in place of FILE or the skin,\n"
    "never through a symbolic link. Exits 1, leaving nothing behind, when FILE\n"
    "or the skin does not load or OUT cannot be written.\n";

}  // namespace

// The size is read once, before the first advance, and fixes the canvas for the whole animation.
// The caller passes a staging path, since this function does not itself protect an existing file.
bool writeAnimation(OfflinePlayer& player, const FrameJob& job, const std::filesystem::path& path,
                    std::string& problem) {
  const WindowPicture& picture = player.picture();
  const std::unique_ptr<WebpAnimation> animation = WebpAnimation::create(picture.width, picture.height);
  if (!animation) {
    problem = "the WebP encoder refuses a picture of this size";
    return false;
  }
  const auto addFrame = [&](uint32_t index, const WindowPicture& frame) {
    // Odd frames report success without being encoded, because false would stop the run. Kept
    // frames carry their start time: index 2 starts at 20 ms and index 4 at 40 ms.
    return index % kFrameStep != 0 ||
           animation->addFrame(frame.view(), static_cast<int32_t>(index) * kFrameMs, problem);
  };
  if (!playFrames(player, job, "preview", addFrame)) return false;
  // The end time gives the last picture its duration. For 600 frames the last one kept is index
  // 598, starting at 5980 ms, and the end at 6000 ms shows it for 20 ms.
  return animation->finish(static_cast<int32_t>(job.frames) * kFrameMs, path, problem);
}

namespace {

[[nodiscard]] bool writePreview(OfflinePlayer& player, const FrameJob& job, std::string& problem) {
  // The files being read are handed to the staged output so that OUT cannot replace one of them.
  // The skin is listed only when one was named.
  std::vector<std::filesystem::path> inputs{job.setup.musicFile};
  if (job.setup.skinArchive) inputs.emplace_back(*job.setup.skinArchive);
  const std::unique_ptr<StagedFile> out = StagedFile::create(job.output, problem, inputs);
  // The order matters: the animation must be finished in the staging file before the commit puts
  // it at OUT, and any failure ends the chain with `problem` set.
  return out && writeAnimation(player, job, out->staging(), problem) && out->commit(problem);
}

}  // namespace

int runPreview(Args args) {
  return runFrameCommand(args, {"preview", kUsage, kHelp, kDefaultSeconds, kMaxPreviewSeconds, writePreview});
}

}  // namespace larkspin::kit
