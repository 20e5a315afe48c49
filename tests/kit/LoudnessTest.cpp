// The loudness the kit measures, held against libebur128 run by hand on the
// PCM that larkspin-kit render writes, and against ffmpeg's ebur128 filter
// on the same file; and the gains that even a disk out.
#include <gtest/gtest.h>

#include <ebur128.h>
#include <sndfile.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "MusicFixtures.h"
#include "music/DiskLoudness.h"
#include "music/MeasureTracks.h"
#include "music/TrackLoudness.h"
#include "support/ShellRun.h"
#include "support/TempTree.h"

namespace larkspin::kit {
namespace {

// Both modules are read from where their games install them, so AgainstOtherMeters needs these
// exact files on the machine.
const std::string kS3m = "/usr/share/games/gl-117/music/dark.s3m";
const std::string kXm = "/usr/share/games/frozen-bubble/snd/frozen-mainzik-2p.xm";

// What another meter read from the rendered WAV file. The zero defaults are what measureByHand
// hands back when the file does not open.
struct Reference {
  double lufs = 0.0;
  double truePeakDbtp = 0.0;
};

// Everything `command` prints (stdout and stderr); nothing when it fails.
std::optional<std::string> output(const std::string& command) {
  // ffmpeg writes its log, the ebur128 summary included, to stderr; without the redirection
  // measureWithFfmpeg would have nothing to search.
  testing::ShellRun run = testing::runShell(command + " 2>&1");
  if (run.status != 0) return std::nullopt;
  return std::move(run.out);
}

// libebur128 on the 16-bit PCM of a WAV file, fed as it stands.
Reference measureByHand(const std::string& wav) {
  // libsndfile wants the format field zeroed before it opens a file for reading, hence the braces.
  SF_INFO info{};
  SNDFILE* file = sf_open(wav.c_str(), SFM_READ, &info);
  // An ASSERT needs a function returning void, so the failure is recorded with EXPECT and the
  // function leaves by itself before the null handle is used.
  EXPECT_NE(file, nullptr) << wav;
  if (file == nullptr) return {};
  // The meter only answers for the modes asked here: EBUR128_MODE_I for the integrated loudness,
  // EBUR128_MODE_TRUE_PEAK for the peaks read below.
  ebur128_state* meter = ebur128_init(static_cast<unsigned>(info.channels), static_cast<unsigned>(info.samplerate),
                                      EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
  std::vector<short> pcm(4096 * static_cast<std::size_t>(info.channels));
  sf_count_t got = 0;
  // Counts are in frames, one sample per channel, which is why the buffer is 4096 times the
  // channel count. The last block may be shorter, so `got` and not 4096 goes to the meter.
  while ((got = sf_readf_short(file, pcm.data(), 4096)) > 0)
    ebur128_add_frames_short(meter, pcm.data(), static_cast<std::size_t>(got));
  sf_close(file);
  Reference reference;
  ebur128_loudness_global(meter, &reference.lufs);
  double peak = 0.0;
  // libebur128 keeps a true peak per channel; the highest of them stands for the whole file.
  for (unsigned c = 0; c < static_cast<unsigned>(info.channels); ++c) {
    double channelPeak = 0.0;
    ebur128_true_peak(meter, c, &channelPeak);
    peak = std::max(peak, channelPeak);
  }
  // The peaks are linear with full scale at 1.0, so 0.5 becomes about -6.02 dBTP and anything
  // above 1.0 turns positive.
  reference.truePeakDbtp = 20.0 * std::log10(peak);
  ebur128_destroy(&meter);
  return reference;
}

// ffmpeg's ebur128 filter: the summary's "I:" and true "Peak:" lines.
std::optional<Reference> measureWithFfmpeg(const std::string& wav) {
  // The path sits in single quotes and must not contain one itself. The null output throws the
  // audio away, as only the log is wanted.
  const auto text = output("ffmpeg -hide_banner -nostats -i '" + wav + "' -filter_complex ebur128=peak=true -f null -");
  if (!text) return std::nullopt;
  // The filter also logs running readings with an "I:" of their own; searching from the last
  // "Summary:" on finds the final figure instead of an early one.
  const std::string summary = text->substr(text->rfind("Summary:"));
  std::smatch lufs;
  std::smatch peak;
  // Only plain decimals match, so a summary that reads "-inf" for silence counts as no reading.
  if (!std::regex_search(summary, lufs, std::regex(R"(I:\s+(-?[0-9.]+) LUFS)")) ||
      !std::regex_search(summary, peak, std::regex(R"(Peak:\s+(-?[0-9.]+) dBFS)")))
    return std::nullopt;
  return Reference{std::stod(lufs[1]), std::stod(peak[1])};
}

// The parameter is the path of a track. The leading :: is needed here because a bare `testing`
// inside larkspin finds larkspin::testing, where TempTree and runShell live.
class AgainstOtherMeters : public ::testing::TestWithParam<std::string> {};

// The kit renders in floats and measures those; the file holds the same
// rendering in 16 bits, which is what others can read.
TEST_P(AgainstOtherMeters, AgreesWithinATenthOfALoudnessUnit) {
  const testing::TempTree tree;
  const std::string wav = (tree.root() / "render.wav").string();
  // The WAV file comes from the kit's program run as a command, while `ours` comes from the
  // library called in this process, so the two paths are checked against each other as well.
  ASSERT_TRUE(output(std::string("'") + LARKSPIN_KIT + "' render '" + GetParam() + "' '" + wav + "'"));
  const TrackLoudness ours = measureTrackLoudness(GetParam());
  ASSERT_EQ(ours.outcome, TrackOutcome::Measured);

  const Reference byHand = measureByHand(wav);
  EXPECT_NEAR(ours.integratedLufs, byHand.lufs, 0.1) << "libebur128 on the rendered PCM";
  // Where the engine's rendering passes full scale the 16-bit file holds
  // it clipped, and only the kit sees the peak the player's output clips.
  if (ours.clippedSamples == 0) {
    EXPECT_NEAR(ours.truePeakDbtp, byHand.truePeakDbtp, 0.1);
  } else {
    EXPECT_GT(ours.truePeakDbtp, byHand.truePeakDbtp);
  }

  // The skip comes after the libebur128 checks, so those still count on a machine without ffmpeg.
  if (!output("ffmpeg -version")) GTEST_SKIP() << "ffmpeg is not installed (scripts/install-deps.sh)";
  const std::optional<Reference> ffmpeg = measureWithFfmpeg(wav);
  ASSERT_TRUE(ffmpeg) << "ffmpeg's ebur128 filter gave no summary";
  // ffmpeg prints a tenth; its peak meter oversamples its own way.
  EXPECT_NEAR(ours.integratedLufs, ffmpeg->lufs, 0.1 + 0.05) << "ffmpeg's ebur128 filter";
  if (ours.clippedSamples == 0) {
    EXPECT_NEAR(ours.truePeakDbtp, ffmpeg->truePeakDbtp, 0.5);
  }
  std::printf(
      "%s: ours %.2f LUFS %.2f dBTP (%llu samples at full scale); libebur128 by hand %.2f LUFS %.2f dBTP; "
      "ffmpeg %.1f LUFS %.1f dBTP\n",
      GetParam().c_str(), ours.integratedLufs, ours.truePeakDbtp, static_cast<unsigned long long>(ours.clippedSamples),
      byHand.lufs, byHand.truePeakDbtp, ffmpeg->lufs, ffmpeg->truePeakDbtp);
}

INSTANTIATE_TEST_SUITE_P(DebianModulesAndAStream, AgainstOtherMeters,
                         ::testing::Values(kS3m, kXm, std::string(LARKSPIN_ENGINE_FIXTURES) + "/tone-48k-mono.ogg"));

// A sine of amplitude a reads -0.691 + 10 log10(a^2 / 2 * 2 sides) LUFS
// (K-weighting is within a few hundredths of a dB at 440 Hz), 12 dB apart
// for amplitudes a factor 3.98 apart.
TEST(TrackLoudness, ReadsTonesAtTheirLevelAndStepsOfTwelveDecibelsAsTwelveUnits) {
  const testing::TempTree tree;
  ASSERT_TRUE(testing::writeTone(tree.root() / "quiet.wav", 0.05));
  // 0.05 times 3.98 is about 0.199, well below full scale, so the louder tone can be expected to
  // clip nowhere.
  ASSERT_TRUE(testing::writeTone(tree.root() / "loud.wav", 0.05 * std::pow(10.0, 12.0 / 20.0)));
  const std::vector<TrackLoudness> measured =
      measureTracks({(tree.root() / "quiet.wav").string(), (tree.root() / "loud.wav").string()}, {});
  ASSERT_EQ(measured.size(), 2u);
  // Halving for the sine's mean square and doubling for the two sides cancel out: 10 log10(0.0025)
  // is -26.02, less 0.691 gives about -26.71 LUFS.
  EXPECT_NEAR(measured[0].integratedLufs, -0.691 + 10.0 * std::log10(0.05 * 0.05), 0.1);
  EXPECT_NEAR(measured[1].integratedLufs - measured[0].integratedLufs, 12.0, 0.05);
  EXPECT_NEAR(measured[0].truePeakDbtp, 20.0 * std::log10(0.05), 0.1);
  EXPECT_EQ(measured[1].clippedSamples, 0u);
  EXPECT_NEAR(measured[0].playedSeconds, 12.0, 0.01);
}

TEST(TrackLoudness, TellsWhyATrackDoesNotPlay) {
  const testing::TempTree tree;
  tree.file("junk.xm", std::string(4096, '\x7f'));
  // Amplitude 0 still gives a valid WAV file, so the answer must come from what is heard and not
  // from the format.
  ASSERT_TRUE(testing::writeTone(tree.root() / "silence.wav", 0.0, 2.0));
  // A folder under a track's name exists, so it is not Missing, yet it cannot be read as a file.
  tree.folder("folder.ogg");
  EXPECT_EQ(measureTrackLoudness((tree.root() / "none.ogg").string()).outcome, TrackOutcome::Missing);
  EXPECT_EQ(measureTrackLoudness((tree.root() / "junk.xm").string()).outcome, TrackOutcome::NotMusic);
  EXPECT_EQ(measureTrackLoudness((tree.root() / "silence.wav").string()).outcome, TrackOutcome::Silent);
  EXPECT_EQ(measureTrackLoudness((tree.root() / "folder.ogg").string()).outcome, TrackOutcome::Unreadable);
}

// The two modules differ in their last order: `loops` plays pattern 0 three times, `ends` finishes
// with pattern 1, whose note is cut at row 32 and leaves about 3.84 s of silence.
TEST(TrackLoudness, AModuleLoopsWhenItStillSoundsWhereItStartsOver) {
  const testing::TempTree tree;
  ASSERT_TRUE(testing::writeModule(tree.root() / "loops.mod", false));
  ASSERT_TRUE(testing::writeModule(tree.root() / "ends.mod", true));
  const TrackLoudness loops = measureTrackLoudness((tree.root() / "loops.mod").string());
  const TrackLoudness ends = measureTrackLoudness((tree.root() / "ends.mod").string());
  ASSERT_EQ(loops.outcome, TrackOutcome::Measured);
  ASSERT_EQ(ends.outcome, TrackOutcome::Measured);
  EXPECT_TRUE(loops.loops());
  EXPECT_FALSE(ends.loops());
  // For a module the length counts orders. Each lasts 64 rows of 6 ticks at 20 ms, 7.68 s, so one
  // pass takes 23.04 s; a looping module is not played on past that.
  EXPECT_EQ(loops.length, 3u) << "orders";
  EXPECT_NEAR(loops.playedSeconds, 3 * 7.68, 0.05) << "once through";
  EXPECT_NEAR(loops.lengthSeconds, 3 * 7.68, 0.05);
}

TEST(MeasureTracks, GivesEveryPathItsOwnMeasureInOrderWhateverTheWorkers) {
  const testing::TempTree tree;
  std::vector<std::string> paths;
  for (int i = 0; i < 5; ++i) {
    const auto file = tree.root() / ("tone" + std::to_string(i) + ".wav");
    ASSERT_TRUE(testing::writeTone(file, 0.02 * (i + 1), 2.0));
    paths.push_back(file.string());
  }
  // Six paths now name five files; the repeat must get its own result, equal to that of index 1,
  // without a second measurement.
  paths.push_back(paths[1]);
  std::size_t lastProgress = 0;
  const auto alone = measureTracks(paths, {}, 1);
  const auto together = measureTracks(
      paths, [&](std::size_t done) { lastProgress = done; }, 3);
  ASSERT_EQ(together.size(), paths.size());
  // Exact equality is meant: the number of workers must not change even the last bit of a result.
  for (std::size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(together[i].integratedLufs, alone[i].integratedLufs) << i;
  // The amplitudes climb from 0.02 to 0.10, so the loudness must climb too. This catches results
  // in the wrong places even if both runs misplace them alike.
  for (std::size_t i = 1; i < 5; ++i) EXPECT_GT(together[i].integratedLufs, together[i - 1].integratedLufs);
  EXPECT_EQ(together[5].integratedLufs, together[1].integratedLufs);
  EXPECT_EQ(lastProgress, 5u) << "the same file is measured once";
}

// --- Even loudness --------------------------------------------------------------------

struct GainCase {
  // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  double lufs;
  double truePeak;
  double target;
  // In decibels; nullopt where no gain can be given.
  std::optional<float> gain;
};

class EvenGain : public ::testing::TestWithParam<GainCase> {};

TEST_P(EvenGain, BringsTheTrackToTheTargetKeepingItsPeakUnderTheCeiling) {
  const GainCase c = GetParam();
  TrackLoudness track;
  track.outcome = TrackOutcome::Measured;
  track.integratedLufs = c.lufs;
  track.truePeakDbtp = c.truePeak;
  const std::optional<float> gain = evenLoudnessGain(track, c.target);
  // Once both are known to be present or absent together, testing `gain` alone is enough before
  // reading either.
  ASSERT_EQ(gain.has_value(), c.gain.has_value());
  if (gain) {
    EXPECT_NEAR(*gain, *c.gain, 1e-4f);
  }
}

// The gain is the target minus the loudness, held so that the peak ends no higher than -1 dBTP.
// BoostStopsAtTheCeiling wants +10, but a peak of -8 leaves room for 7; PeakLimitsACutFurther
// wants -1, but a peak of 2 needs -3. At -69 LUFS the 53 dB wanted stop at 24.
INSTANTIATE_TEST_SUITE_P(Cases, EvenGain,
                         ::testing::Values(GainCase{"LoudTrackTurnedDown", -10.0, -0.5, -16.0, -6.0f},
                                           GainCase{"QuietTrackTurnedUp", -26.0, -20.0, -16.0, 10.0f},
                                           GainCase{"BoostStopsAtTheCeiling", -26.0, -8.0, -16.0, 7.0f},
                                           GainCase{"CutEvenWhenThePeakIsOver", -12.0, 1.5, -16.0, -4.0f},
                                           GainCase{"PeakLimitsACutFurther", -15.0, 2.0, -16.0, -3.0f},
                                           GainCase{"AnotherTarget", -20.0, -12.0, -14.0, 6.0f},
                                           GainCase{"RoundedDownToTheHundredth", -16.004, -10.0, -16.0, 0.0f},
                                           GainCase{"WithinTheEngineRange", -69.0, -60.0, -16.0, 24.0f},
                                           GainCase{"TooQuietToMeasure", -HUGE_VAL, -80.0, -16.0, std::nullopt}),
                         [](const ::testing::TestParamInfo<GainCase>& param) { return std::string(param.param.name); });

TEST(EvenGain, NoneForATrackThatDoesNotPlay) {
  TrackLoudness broken;
  broken.outcome = TrackOutcome::NotMusic;
  EXPECT_FALSE(evenLoudnessGain(broken, -16.0));
}

// Two optionals are nested: a refused text gives an empty result, while "off" gives a choice
// without a target. No text at all means -16.
TEST(LoudnessChoice, TakesOffOrATargetInRangeAndNothingElse) {
  std::string problem;
  EXPECT_EQ(parseLoudnessChoice(std::nullopt, problem)->targetLufs, -16.0);
  EXPECT_EQ(parseLoudnessChoice("off", problem)->targetLufs, std::nullopt);
  EXPECT_EQ(parseLoudnessChoice("-14.5", problem)->targetLufs, -14.5);
  // Both ends of the range, -40 and -5, are allowed; -41 and -4.9 below are just outside.
  EXPECT_EQ(parseLoudnessChoice("-40", problem)->targetLufs, -40.0);
  EXPECT_EQ(parseLoudnessChoice("-5", problem)->targetLufs, -5.0);
  // "nan" and "-inf" are here because common number parsers accept them; "-16 LUFS" has text after
  // a valid number.
  for (const char* bad : {"", "loud", "-4.9", "-41", "-16 LUFS", "OFF", "nan", "-inf", "16"}) {
    problem.clear();
    EXPECT_FALSE(parseLoudnessChoice(bad, problem)) << bad;
    EXPECT_NE(problem.find("--loudness"), std::string::npos) << bad;
  }
}

}  // namespace
}  // namespace larkspin::kit
