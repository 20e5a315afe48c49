// What larkspin-kit frames and preview are asked to draw, read from their
// arguments: FILE OUT [SECONDS] [--from SECONDS] [--scene cover|closing]
// [--skin PAK], the options anywhere after the command's name; and how the
// two commands run.
#pragma once

#include "KitCommands.h"
#include "frames/OfflinePlayer.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace larkspin::kit {

struct FrameJob {
  OfflinePlayerSetup setup;
  std::string output;          // OUTDIR for frames, OUT for preview
  uint32_t skippedFrames = 0;  // player frames before the first one kept (--from)
  uint32_t frames = 0;         // player frames kept, 100 a second, at least 1
};

// Receives each kept frame, numbered from 0; false stops the run (with the
// reason in the run's `problem`).
using FrameSink = std::function<bool(uint32_t index, const WindowPicture& picture)>;

// Advances the player through the job: the skipped frames, then the kept
// ones, each handed to `sink` as soon as it is drawn. Shows a progress line
// named after `command` when the work takes more than a second. False when
// the sink stopped it.
[[nodiscard]] bool playFrames(OfflinePlayer& player, const FrameJob& job, std::string_view command,
                              const FrameSink& sink);

// What larkspin-kit frames and preview share: the arguments, the player and
// the refusals. `write` turns the job into the command's output.
struct FrameCommand {
  std::string_view name;
  std::string_view usage;  // the arguments, for a usage error
  std::string_view help;
  double defaultSeconds = 0.0;  // when SECONDS is not given
  double maxSeconds = 0.0;      // the most SECONDS may be
  // Plays the job (see playFrames) into the output. False, with one line in
  // `problem`, when the output cannot be made; then nothing of it is left.
  std::function<bool(OfflinePlayer& player, const FrameJob& job, std::string& problem)> write;
};

// Writes the job's frames as one animated WebP picture at `path`: every
// second frame of the player, 50 a second, alpha kept, looping (what
// larkspin-kit preview writes). False, with one line, when it cannot.
[[nodiscard]] bool writeAnimation(OfflinePlayer& player, const FrameJob& job, const std::filesystem::path& path,
                                  std::string& problem);

// Answers --help, reads the job (SECONDS above 0 and at most the
// command's maximum, --from from 0 to ten minutes), opens the player and
// writes. Exit codes: 0 done, 1 refused with one line on stderr, 2 a usage
// error.
int runFrameCommand(Args args, const FrameCommand& command);

}  // namespace larkspin::kit
