// larkspin-kit datamap: a cover's or closing scene's data map made from
// pictures (DataMapBuilder.h), and a preview of how it lights with music,
// drawn by the player's own frame update (the machinery of 'preview').
#include "skin/DataMapBuilder.h"
#include "skin/DiskSkin.h"
#include "frames/FrameJob.h"
#include "KitArgs.h"
#include "KitCommands.h"
#include "frames/OfflinePlayer.h"
#include "skin/PictureFiles.h"
#include "skin/SkinAssembly.h"
#include "StagedOutput.h"
#include "TerminalText.h"

#include <array>
#include <cstdio>

namespace larkspin::kit {

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "BANDS THRESHOLDS OUT [--glow0 MASK] [--glow1 MASK] [--glow2 MASK] [--glow3 MASK] [--for cover|closing] "
    "[--skin SKIN] [--preview OUT.webp --music FILE [--seconds SECONDS]]";

// The band colours, the default length and the longest preview are written out here as plain text,
// so a change to kBandColours, kDefaultSeconds or kMaxPreviewSeconds must be repeated by hand.
constexpr const char* kHelp =
    "usage: larkspin-kit datamap BANDS THRESHOLDS OUT [--glow0 MASK] ... [--glow3 MASK]\n"
    "                            [--for cover|closing] [--skin SKIN]\n"
    "                            [--preview OUT.webp --music FILE [--seconds SECONDS]]\n"
    "\n"
    "Makes a data map, the picture that says which pixels of a scene light up\n"
    "with which band of the music, and writes it to OUT (.png or .tga), ready to\n"
    "go into a skin folder as coverdata.png (or postcoverdata.png with --for\n"
    "closing). All pictures are 430 x 248, like the scene.\n"
    "\n"
    "  BANDS        a colour per band, from the deepest bass to the highest treble:\n"
    "               1 red #FF0000, 2 orange #FF8000, 3 yellow #FFFF00, 4 green\n"
    "               #00FF00, 5 cyan #00FFFF, 6 blue #0000FF, 7 violet #8000FF,\n"
    "               8 magenta #FF00FF; black or transparent for none. Darker\n"
    "               shades of a colour count as that colour.\n"
    "  THRESHOLDS   grey levels: a pixel shows the lit picture while its band is\n"
    "               louder than its level (0 never, 255 only as the ripple passes);\n"
    "               levels rising across a region fill it as the band grows louder\n"
    "  --glowN MASK light, opaque pixels take the glow of channel N on its beats:\n"
    "               0 follows band 5, 1 band 7, 2 band 4, 3 band 3\n"
    "\n"
    "  --preview OUT.webp   also draw how the scene lights with --music FILE, as\n"
    "                       an animated WebP (6 seconds, or --seconds, at most 60),\n"
    "                       with the kit's skin, or the skin folder --skin SKIN,\n"
    "                       and this map\n"
    "\n"
    "OUT and OUT.webp appear whole or not at all; neither may be one of the\n"
    "pictures, the music or the skin's files, nor the other.\n"
    "\n"
    "Exits 0 when written, 1 with every problem on stderr, 2 for a usage error.\n";

// readJob builds the glow option names from the channel number, so a further channel needs its own
// entry here as well as a larger kGlowChannels.
constexpr std::array<std::string_view, 9> kOptions = {"--glow0", "--glow1",   "--glow2", "--glow3",  "--for",
                                                      "--skin",  "--preview", "--music", "--seconds"};
constexpr double kDefaultSeconds = 6.0;
constexpr double kFramesPerSecond = 100.0;

// readJob fills this once and the later steps only read it. It holds the decoded pictures, so
// building the map opens no input file again.
struct DataMapJob {
  DataMapSources sources;
  // In the order buildDataMap expects: bands, thresholds, then the masks by channel. The name of a
  // mask that was not given stays empty.
  std::array<std::string, 2 + kGlowChannels> names;
  fs::path output;
  bool closing = false;
  std::optional<fs::path> skin;
  std::optional<fs::path> preview;
  std::string music;
  double seconds = kDefaultSeconds;
  std::vector<fs::path> inputs;  // every file read: no output may be one
};

// Every picture has the scene's size; a header claiming another is
// refused before the picture is decoded.
[[nodiscard]] std::optional<Picture> readSource(std::string_view path, std::vector<std::string>& problems) {
  // Both scenes use the size of the coverdata slot, so --for makes no difference here. The slot
  // must exist, since the result is dereferenced at once.
  const SkinSlot& scene = *findSlot("coverdata");
  std::string problem;
  std::optional<Picture> picture = readPicture(fs::path(path), problem, exactSize(scene.width, scene.height));
  if (!picture) problems.push_back(pictureProblem(std::string(path), problem));
  return picture;
}

// Nothing with problems listed, or with none for a usage error.
[[nodiscard]] std::optional<DataMapJob> readJob(const OptionArgs& split, std::vector<std::string>& problems) {
  // After the first check, a problem does not end the reading: it is added to the list and the
  // next argument is looked at, so one run reports as much as it can. The test near the end then
  // refuses the job.
  DataMapJob job;
  const std::optional<std::string_view> scene = split.value("--for");
  const std::optional<std::string_view> preview = split.value("--preview");
  const std::optional<std::string_view> music = split.value("--music");
  // A preview needs music and music is of use only to a preview, so one without the other is a
  // usage error. Returning before any problem is listed is what tells runDataMap so.
  if (split.positional.size() != 3 || preview.has_value() != music.has_value()) return std::nullopt;
  if (scene && *scene != "cover" && *scene != "closing") {
    problems.push_back("--for " + std::string(*scene) + ": the scene is 'cover' or 'closing'");
  }
  // Without --for the comparison is false, which makes the cover the default.
  job.closing = scene == "closing";
  if (const auto seconds = split.value("--seconds")) {
    const std::optional<double> value = parseSeconds(*seconds);
    if (!value || *value <= 0.0 || *value > kMaxPreviewSeconds) {
      problems.push_back("--seconds " + std::string(*seconds) + ": a number of seconds above 0 and at most 60");
    }
    // An unreadable number falls back to the default only so that the reading can go on; the
    // problem just listed still refuses the job.
    job.seconds = value.value_or(kDefaultSeconds);
  }
  job.output = fs::path(split.positional[2]);
  // runDataMap dereferences the format of this path without a test of its own and relies on this
  // check.
  if (!pictureFormatOf(job.output))
    problems.push_back(job.output.string() + ": the data map is written as .png or .tga");
  if (const auto skin = split.value("--skin")) job.skin = fs::path(*skin);
  if (preview) job.preview = fs::path(*preview);
  job.music = std::string(music.value_or(""));
  job.names[0] = std::string(split.positional[0]);
  job.names[1] = std::string(split.positional[1]);
  std::optional<Picture> bands = readSource(split.positional[0], problems);
  std::optional<Picture> thresholds = readSource(split.positional[1], problems);
  for (size_t channel = 0; channel < kGlowChannels; ++channel) {
    const std::optional<std::string_view> mask = split.value("--glow" + std::to_string(channel));
    if (!mask) continue;
    job.names[2 + channel] = std::string(*mask);
    // A mask that cannot be read leaves the channel empty, just like one not given. Only the
    // problem listed by readSource keeps the map from being made without it.
    job.sources.glow[channel] = readSource(*mask, problems);
  }
  // The outputs are none of the inputs, and not each other.
  std::vector<fs::path> inputs(job.names.begin(), job.names.end());
  // Masks that were not given have left empty names, which stand for no file.
  std::erase_if(inputs, [](const fs::path& path) { return path.empty(); });
  if (music) inputs.emplace_back(*music);
  if (job.skin) {
    // The skin's files count as inputs because the preview reads them later, so OUT may not
    // replace a picture in that folder.
    const std::vector<fs::path> skinFiles = filesIn(*job.skin);
    inputs.insert(inputs.end(), skinFiles.begin(), skinFiles.end());
  }
  for (const std::optional<fs::path>& output : {std::optional<fs::path>(job.output), job.preview}) {
    if (!output) continue;
    if (std::string problem = sameFileProblem(*output, inputs); !problem.empty()) problems.push_back(problem);
  }
  if (job.preview) {
    if (std::string problem = sameOutputProblem(job.output, *job.preview); !problem.empty())
      problems.push_back(problem);
  }
  // Kept for StagedFile::create, which gets the same list when each output is opened.
  job.inputs = std::move(inputs);
  if (!bands || !thresholds || !problems.empty()) return std::nullopt;
  job.sources.bands = std::move(*bands);
  job.sources.thresholds = std::move(*thresholds);
  return job;
}

// The skin the preview shows: the kit's own, or the folder's, with the map.
[[nodiscard]] std::optional<std::vector<std::byte>> previewSkin(const DataMapJob& job, const Picture& map,
                                                                std::vector<std::string>& problems) {
  const std::optional<SkinFileSet> shipped = kitSkinFiles(problems);
  if (!shipped) return std::nullopt;
  SkinFolder folder;
  if (job.skin) folder = readSkinFolder(*job.skin, problems);
  // The new map takes the place of the folder's own picture for this slot, if it has one. That one
  // is removed first, so the slot is not filled twice.
  const SkinSlot* slot = findSlot(job.closing ? "postcoverdata" : "coverdata");
  std::erase_if(folder.pictures, [&](const MakerPicture& picture) { return picture.slot == slot; });
  // The map is handed over in memory under OUT's file name, because OUT itself is not yet
  // committed at this point.
  folder.pictures.push_back({slot, job.output.filename().string(), map});
  const DiskSettings settings = readDiskSettings(folder.ini, problems);
  // The list was empty when the preview began, so anything in it now comes from the skin folder or
  // its settings, and both have been read by then.
  if (!problems.empty()) return std::nullopt;
  const std::optional<SkinFileSet> files = assembleSkin(*shipped, folder, settings, problems);
  if (!files) return std::nullopt;
  std::string problem;
  std::optional<std::vector<std::byte>> archive = packSkin(*files, problem);
  if (!archive) problems.push_back(problem);
  return archive;
}

// Returns false only after adding to the problems, because runDataMap has no message of its own
// for a failed preview.
[[nodiscard]] bool writePreview(const DataMapJob& job, const Picture& map, std::vector<std::string>& problems) {
  std::optional<std::vector<std::byte>> skin = previewSkin(job, map, problems);
  if (!skin) return false;
  FrameJob frames;
  frames.setup.musicFile = job.music;
  frames.setup.scene = job.closing ? StartScene::Closing : StartScene::Cover;
  frames.setup.skinBytes = std::move(*skin);
  // Rounded to the nearest frame, with at least one: 6 seconds give 600 frames, while 0.001
  // seconds would round to 0 and is raised to 1.
  frames.frames = std::max<uint32_t>(1, static_cast<uint32_t>(job.seconds * kFramesPerSecond + 0.5));
  std::string problem;
  const std::unique_ptr<OfflinePlayer> player = OfflinePlayer::open(frames.setup, problem);
  // Each step runs only if the one before it succeeded, so the single problem string still holds
  // the message of the step that failed.
  const std::unique_ptr<StagedFile> out = player ? StagedFile::create(*job.preview, problem, job.inputs) : nullptr;
  if (out && writeAnimation(*player, frames, out->staging(), problem) && out->commit(problem)) return true;
  problems.push_back(problem);
  return false;
}

// The map as OUT stores it: a PNG opaque, so that image editors show its
// colours (the kit clears the alpha again when it packs it); a TGA as the
// player's files are, alpha 0.
[[nodiscard]] Picture asStored(Picture map, PictureFormat format) {
  // The picture came by value, so the alpha is set on a copy and the preview still gets the map
  // with alpha 0. A PNG pixel 0x3000C8 is stored as 0xFF3000C8.
  if (format == PictureFormat::Png) {
    for (uint32_t& pixel : map.pixels) pixel |= 0xFF000000u;
  }
  return map;
}

}  // namespace

// Runs as a chain in which a missing job leads to no map, no staged file and written being false,
// so every failure past the usage checks ends in one report and exit code 1.
int runDataMap(Args args) {
  if (wantsHelp(args)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  const std::optional<OptionArgs> split = splitOptions(args, kOptions);
  if (!split) return usageError("datamap", kUsage);
  std::vector<std::string> problems;
  const std::optional<DataMapJob> job = readJob(*split, problems);
  // No job and no problems is how readJob signals a usage error.
  if (!job && problems.empty()) return usageError("datamap", kUsage);
  std::optional<BuiltDataMap> built = job ? buildDataMap(job->sources, job->names, problems) : std::nullopt;
  std::string problem;
  const std::unique_ptr<StagedFile> out = built ? StagedFile::create(job->output, problem, job->inputs) : nullptr;
  // The order matters: the map is staged, then the preview is drawn and committed, and the map is
  // committed last. A preview that fails therefore leaves OUT as it was.
  const bool written = out &&
                       writePicture(out->staging(), *pictureFormatOf(job->output),
                                    asStored(built->map, *pictureFormatOf(job->output)), problem) &&
                       (!job->preview || writePreview(*job, built->map, problems)) && out->commit(problem);
  // Empty when the preview failed, as writePreview has put its message in the list itself.
  if (!problem.empty()) problems.push_back(problem);
  if (!written) {
    reportProblems("datamap", problems);
    return 1;
  }
  // Only a note, since a region may be meant to stay dark; the exit code remains 0.
  if (built->neverLit > 0) {
    std::printf("note: %ju pixels of a band have the threshold 0 and never light\n",
                static_cast<uintmax_t>(built->neverLit));
  }
  std::printf("%s: %d x %d data map\n", shown(job->output.string()).c_str(), built->map.width, built->map.height);
  return 0;
}

}  // namespace larkspin::kit
