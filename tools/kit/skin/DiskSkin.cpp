/*
 * Builds a disk's skin by laying the maker's folder and settings over the kit's own files.
 * makeDiskSkin gathers the problems of the folder, disk.ini and command line before it stops, then
 * assembles, packs and test-loads the archive, each step needing the one before.
 */
#include "skin/DiskSkin.h"

#include "frames/OfflinePlayer.h"
#include "TerminalText.h"
#include "platform/EmbeddedArchive.h"

#include <cstdio>

namespace larkspin::kit {

std::optional<SkinFileSet> kitSkinFiles(std::vector<std::string>& problems) {
  std::string problem;
  std::optional<SkinFileSet> files = skinFilesOf(embeddedArchive(), problem);
  if (!files) problems.push_back("this kit's own skin: " + problem);
  return files;
}

std::optional<DiskSkin> makeDiskSkin(const SkinRequest& request, std::vector<std::string>& problems) {
  const std::optional<SkinFileSet> shipped = kitSkinFiles(problems);
  if (!shipped) return std::nullopt;
  std::string problem;
  SkinFolder folder;
  if (request.folder) {
    std::error_code error;
    // The error_code form does not throw, so a path that is missing or cannot be examined is
    // reported as not a folder.
    if (!std::filesystem::is_directory(*request.folder, error)) {
      problems.push_back(request.folder->string() + ": not a folder");
      return std::nullopt;
    }
    folder = readSkinFolder(*request.folder, problems);
  }
  DiskSettings settings = readDiskSettings(folder.ini, problems);
  // Applied after disk.ini has been read, so that the command line's value replaces the file's.
  if (request.title) {
    if (acceptTitle(*request.title, problem))
      settings.title = request.title;
    else
      problems.push_back(problem);
  }
  if (request.web) {
    if (acceptWebAddress(*request.web, problem))
      settings.web = request.web;
    else
      problems.push_back(problem);
  }
  if (!problems.empty()) return std::nullopt;

  const std::optional<SkinFileSet> files = assembleSkin(*shipped, folder, settings, problems);
  if (!files) return std::nullopt;
  std::optional<std::vector<std::byte>> archive = packSkin(*files, problem);
  // An archive that packs but does not load is refused as well.
  if (!archive || !skinLoads(*archive, problem)) {
    problems.push_back(problem);
    return std::nullopt;
  }
  DiskSkin skin;
  skin.archive = std::move(*archive);
  skin.settings = std::move(settings);
  for (const MakerPicture& picture : folder.pictures) skin.taken.push_back(picture.file);
  if (folder.glyphTable) skin.taken.emplace_back(kGlyphTableFile);
  skin.passedOver = std::move(folder.passedOver);
  // Compares the finished files, so a folder that brings only what the kit already has still
  // counts as no change.
  skin.ownSkin = *files != *shipped;
  return skin;
}

void reportProblems(std::string_view command, const std::vector<std::string>& problems) {
  for (const std::string& problem : problems) printProblem(command, problem);
}

}  // namespace larkspin::kit
