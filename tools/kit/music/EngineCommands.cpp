// larkspin-kit info / render / spectrum: a music file through our audio
// engine, offline, along the same path the player's sound takes.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "KitArgs.h"
#include "KitCommands.h"
#include "StagedOutput.h"
#include "TerminalText.h"
#include "engine/SoundEngine.h"
#include "engine/TrackRender.h"
#include "engine/WavWriter.h"

namespace larkspin::kit {
namespace {

// Used for the engine, the WAV file and the conversion of seconds to frames; they must agree, or
// lengths and pitch would be off.
constexpr std::uint32_t kRate = 44100;

// Writes the text as it is, so a percent sign in it has no special meaning.
void print(std::FILE* out, std::string_view text) { std::fwrite(text.data(), 1, text.size(), out); }

// A frame is one sample for each channel, so the channel count plays no part: 1.5 s is 66150
// frames. Takes seconds of 0 or more, since the result is unsigned.
std::uint64_t secondsToFrames(double seconds) { return static_cast<std::uint64_t>(std::llround(seconds * kRate)); }

// An offline engine at the player's rate with the track loaded; a message
// on stderr and nothing when the file opens as neither stream nor module.
struct Loaded {
  // The track's handle means something to this engine alone, so the two are kept together and the
  // handle is not used once the engine is gone.
  std::unique_ptr<engine::SoundEngine> engine;
  engine::OpenedTrack track;
};

// Shared by the three commands; command is the name that the message on stderr carries. Each call
// makes its own engine, so nothing carries over from one file to another.
std::optional<Loaded> load(std::string_view command, const std::string& path) {
  Loaded loaded{engine::SoundEngine::offline(), {}};
  if (!loaded.engine->init(1, kRate)) return std::nullopt;
  const std::optional<engine::OpenedTrack> track = engine::openTrack(*loaded.engine, path);
  if (!track) {
    printProblem(command, path + ": neither a stream nor a module this player can play");
    return std::nullopt;
  }
  loaded.track = *track;
  return loaded;
}

}  // namespace

// Reports what opening the file found out and renders nothing, so it is quick for long tracks as
// well.
int runInfo(Args args) {
  if (wantsHelp(args)) {
    print(stdout,
          "usage: larkspin-kit info FILE\n\n"
          "Prints one line: KIND<TAB>LENGTH. The file is tried as a stream first, then\n"
          "as a module, like the player. KIND is 'stream' (LENGTH in bytes of 16-bit\n"
          "stereo PCM at the file's own rate) or 'module' (LENGTH in orders).\n"
          "Exits 1 when the file is neither.\n");
    return 0;
  }
  if (args.size() != 1) return usageError("info", "FILE");
  const std::optional<Loaded> loaded = load("info", std::string(args[0]));
  if (!loaded) return 1;
  const bool stream = loaded->track.kind == engine::ChannelKind::Stream;
  // The unit of the number depends on the kind, so a script must read both fields.
  std::printf("%s\t%llu\n", stream ? "stream" : "module", static_cast<unsigned long long>(loaded->track.length));
  return 0;
}

// Checks the arguments and opens the music before it touches the output. The sound then goes to a
// staging file, and commit() is the last step, so each failure before it returns without having
// put anything at OUT.wav.
int runRender(Args args) {
  if (wantsHelp(args)) {
    print(stdout,
          "usage: larkspin-kit render FILE OUT.wav [SECONDS]\n\n"
          "Plays FILE through the engine and writes what it outputs to OUT.wav,\n"
          "44,100 Hz 16-bit stereo: the whole track, or its first SECONDS; never\n"
          "more than ten minutes. OUT.wav appears whole or not at all; it is never\n"
          "FILE itself, and a symbolic link is not written through.\n");
    return 0;
  }
  if (args.size() != 2 && args.size() != 3) return usageError("render", "FILE OUT.wav [SECONDS]");
  double seconds = kMaxSeconds;
  if (args.size() == 3) {
    const std::optional<double> asked = parseSeconds(args[2]);
    if (!asked) return usageError("render", "FILE OUT.wav [SECONDS]  (SECONDS: a number, 0 or more)");
    // A longer request is shortened to kMaxSeconds without a message. The same limit applies when
    // no length is given.
    seconds = std::min(*asked, kMaxSeconds);
  }
  std::optional<Loaded> loaded = load("render", std::string(args[0]));
  if (!loaded) return 1;
  const std::string out(args[1]);
  std::string problem;
  const std::vector<std::filesystem::path> inputs{std::filesystem::path(args[0])};
  // The input is passed along so that an output naming the same file can be refused.
  const std::unique_ptr<StagedFile> staged = StagedFile::create(out, problem, inputs);
  if (!staged) {
    printProblem("render", problem);
    return 1;
  }
  const std::unique_ptr<engine::WavWriter> wav = engine::WavWriter::create(staged->staging().string(), kRate);
  if (!wav) {
    printProblem("render", "cannot create " + out);
    return 1;
  }
  bool written = true;
  // The number of frames rendered is ignored on purpose: a track shorter than the limit is a
  // normal end. The assignment in the callback both keeps the result for the test below and hands
  // it to renderChannel().
  engine::renderChannel(*loaded->engine, loaded->track.handle, secondsToFrames(seconds),
                        [&](std::span<const float> frames) { return written = wav->write(frames); });
  // finish() has to succeed before commit(), or an incomplete WAV file would take the place of
  // OUT.wav. After a failed write it is not called.
  if (!written || !wav->finish()) {
    printProblem("render", "cannot write " + out);
    return 1;
  }
  if (!staged->commit(problem)) {
    printProblem("render", problem);
    return 1;
  }
  return 0;
}

// Renders the track from its start up to the moment asked for, because the spectrum belongs to the
// sound the channel has reached, then reads the bins once.
int runSpectrum(Args args) {
  if (wantsHelp(args)) {
    print(stdout,
          "usage: larkspin-kit spectrum FILE SECONDS\n\n"
          "Plays FILE through the engine up to SECONDS and prints the 1024 spectrum\n"
          "magnitudes the player's visuals would get there, lowest bin first, one per\n"
          "line. Exits 1 when the track has ended before SECONDS.\n");
    return 0;
  }
  if (args.size() != 2) return usageError("spectrum", "FILE SECONDS");
  const std::optional<double> seconds = parseSeconds(args[1]);
  if (!seconds) return usageError("spectrum", "FILE SECONDS  (SECONDS: a number, 0 or more)");
  std::optional<Loaded> loaded = load("spectrum", std::string(args[0]));
  if (!loaded) return 1;
  engine::SoundEngine& engine = *loaded->engine;
  const larkspin::ChannelHandle h = loaded->track.handle;
  const std::uint64_t frames = secondsToFrames(*seconds);
  // The sound itself is thrown away; returning true keeps the rendering going.
  const std::uint64_t done = engine::renderChannel(engine, h, frames, [](std::span<const float>) { return true; });
  // The fixed-size span made from this vector below requires exactly kFftBins elements.
  std::vector<float> bins(kFftBins);
  // Fewer frames than asked means that the track ended early. A track can also end exactly at that
  // point, or at 0 s, where the counts agree, so the channel's state and the FFT call are tested
  // as well.
  if (done < frames || engine.isActive(h) != kChannelPlaying ||
      engine.fftData(h, std::span<float, kFftBins>(bins)) == kFftFailed) {
    printProblem("spectrum", std::string(args[0]) + " ends before " + std::string(args[1]) + " s");
    return 1;
  }
  for (const float magnitude : bins) std::printf("%.7g\n", static_cast<double>(magnitude));
  return 0;
}

}  // namespace larkspin::kit
