/*
 * Turns command-line arguments into a job counted in player frames and drives a player through it.
 * Control enters at runFrameCommand, which parses first and opens a player only for a job that is
 * ready, then hands both to the command's own writer. That writer calls back into playFrames,
 * which advances the player and passes each kept picture to the writer's sink. One problem string
 * travels through parsing, opening and writing, and whichever step fails fills it for the single
 * line printed at exit.
 */
#include "frames/FrameJob.h"

#include "KitArgs.h"
#include "ProgressLine.h"
#include "TerminalText.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace larkspin::kit {

namespace {

constexpr double kFramesPerSecond = 100.0;

// Player frames in a stretch of seconds, rounded to the nearest.
[[nodiscard]] uint32_t framesIn(double seconds) {
  // Halves round away from zero: 0.125 s is 12.5 frames and becomes 13, while 0.004 s becomes 0.
  return static_cast<uint32_t>(std::llround(seconds * kFramesPerSecond));
}

[[nodiscard]] std::optional<StartScene> sceneNamed(std::string_view name) {
  if (name == "cover") return StartScene::Cover;
  if (name == "closing") return StartScene::Closing;
  return std::nullopt;
}

enum class JobParse {
  Ready,       // `job` holds the work
  UsageError,  // wrong arguments: print the usage, exit 2
  BadValue,    // a value out of range: print `problem`, exit 1
};

[[nodiscard]] std::string secondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  return text;
}

JobParse parseFrameJob(Args args, double defaultSeconds, double maxSeconds, FrameJob& job, std::string& problem) {
  std::vector<std::string_view> positional;
  std::string_view from = "0";
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    const bool takesValue = arg == "--from" || arg == "--scene" || arg == "--skin";
    if (!takesValue) {
      if (arg.starts_with("--")) return JobParse::UsageError;
      positional.push_back(arg);
      continue;
    }
    // The option takes the next argument whatever it looks like, so one standing last is a usage
    // error. A repeated option overwrites the earlier value.
    if (i + 1 == args.size()) return JobParse::UsageError;
    const std::string_view value = args[++i];
    if (arg == "--from") from = value;
    if (arg == "--skin") job.setup.skinArchive = std::string(value);
    if (arg == "--scene") {
      const std::optional<StartScene> scene = sceneNamed(value);
      if (!scene) {
        problem = "--scene " + std::string(value) + ": the scene is 'cover' or 'closing'";
        return JobParse::BadValue;
      }
      job.setup.scene = *scene;
    }
  }
  if (positional.size() != 2 && positional.size() != 3) return JobParse::UsageError;
  job.setup.musicFile = std::string(positional[0]);
  job.output = std::string(positional[1]);
  // The default goes through the same range check as a typed value, so a command's default must
  // not exceed its maximum.
  const std::optional<double> seconds = positional.size() == 3 ? parseSeconds(positional[2]) : defaultSeconds;
  if (!seconds || *seconds <= 0.0 || *seconds > maxSeconds) {
    problem = "SECONDS " + std::string(positional.size() == 3 ? positional[2] : "") +
              ": a number of seconds above 0 and at most " + secondsText(maxSeconds);
    return JobParse::BadValue;
  }
  const std::optional<double> skipped = parseSeconds(from);
  if (!skipped || *skipped > kMaxSeconds) {
    problem = "--from " + std::string(from) + ": a number of seconds from 0 to 600";
    return JobParse::BadValue;
  }
  // A tiny but valid length such as 0.004 s rounds to 0 frames; the floor of 1 keeps the job from
  // being empty.
  job.frames = std::max<uint32_t>(1, framesIn(*seconds));
  job.skippedFrames = framesIn(*skipped);
  return JobParse::Ready;
}

int failCommand(std::string_view command, const std::string& problem) {
  printProblem(command, problem);
  return 1;
}

}  // namespace

bool playFrames(OfflinePlayer& player, const FrameJob& job, std::string_view command, const FrameSink& sink) {
  // The sum is widened to 64 bits before adding. With --from 2 and 3 seconds the total is 200 +
  // 300 = 500, and the sink's index 0 is the picture after the 201st advance.
  ProgressLine progress("larkspin-kit " + std::string(command), job.skippedFrames + uint64_t{job.frames});
  for (uint32_t skipped = 0; skipped < job.skippedFrames; ++skipped) {
    player.advance();
    progress.update(skipped + 1);
  }
  for (uint32_t index = 0; index < job.frames; ++index) {
    player.advance();
    // The picture is the player's own and changes with the next advance, so a sink must use or
    // copy it before returning.
    if (!sink(index, player.picture())) return false;
    progress.update(job.skippedFrames + uint64_t{index} + 1);
  }
  return true;
}

int runFrameCommand(Args args, const FrameCommand& command) {
  if (wantsHelp(args)) {
    std::fwrite(command.help.data(), 1, command.help.size(), stdout);
    return 0;
  }
  FrameJob job;
  std::string problem;
  switch (parseFrameJob(args, command.defaultSeconds, command.maxSeconds, job, problem)) {
    case JobParse::Ready: break;
    case JobParse::UsageError: return usageError(command.name, command.usage);
    case JobParse::BadValue: return failCommand(command.name, problem);
  }
  const std::unique_ptr<OfflinePlayer> player = OfflinePlayer::open(job.setup, problem);
  if (!player) return failCommand(command.name, problem);
  if (!command.write(*player, job, problem)) return failCommand(command.name, problem);
  return 0;
}

}  // namespace larkspin::kit
