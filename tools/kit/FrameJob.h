// What larkspin-kit frames and preview are asked to draw, read from their
// arguments: FILE OUT [SECONDS] [--from SECONDS] [--scene cover|closing]
// [--skin PAK], the options anywhere after the command's name.
#pragma once

#include "KitCommands.h"
#include "OfflinePlayer.h"

#include <cstdint>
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

enum class JobParse {
  Ready,       // `job` holds the work
  UsageError,  // wrong arguments: print the usage, exit 2
  BadValue,    // a value out of range: print `problem`, exit 1
};

// `defaultSeconds` is used when SECONDS is not given. SECONDS must be above
// 0 and at most ten minutes, --from between 0 and ten minutes.
[[nodiscard]] JobParse parseFrameJob(Args args, double defaultSeconds, FrameJob& job, std::string& problem);

// Receives each kept frame, numbered from 0; false stops the run (with the
// reason in the run's `problem`).
using FrameSink = std::function<bool(uint32_t index, const WindowPicture& picture)>;

// Advances the player through the job: the skipped frames, then the kept
// ones, each handed to `sink` as soon as it is drawn. Shows a progress line
// named after `command` when the work takes more than a second. False when
// the sink stopped it.
[[nodiscard]] bool playFrames(OfflinePlayer& player, const FrameJob& job, std::string_view command,
                              const FrameSink& sink);

// Prints "larkspin-kit COMMAND: PROBLEM" on stderr; returns the exit code 1.
int failCommand(std::string_view command, const std::string& problem);

}  // namespace larkspin::kit
