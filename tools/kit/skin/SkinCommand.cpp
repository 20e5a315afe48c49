// larkspin-kit skin: a skin folder of pictures, checked and packed into the
// archive the player reads, without a compiler.
#include "skin/DiskSkin.h"
#include "KitArgs.h"
#include "KitCommands.h"
#include "skin/PictureFiles.h"
#include "StagedOutput.h"
#include "TerminalText.h"

#include <array>
#include <cstdio>

namespace larkspin::kit {

namespace {

constexpr const char* kUsage = "SKIN OUT.pak [--title TEXT] [--web URL]";

constexpr const char* kHelp =
    "usage: larkspin-kit skin SKIN OUT.pak [--title TEXT] [--web URL]\n"
    "\n"
    "Checks the pictures of the folder SKIN and packs them, with the kit's own\n"
    "skin for every file the folder leaves out, into the archive OUT.pak that\n"
    "the player reads ('larkspin-kit disk' carries it into a player; 'frames'\n"
    "and 'preview' show it with --skin OUT.pak).\n"
    "\n"
    "SKIN holds pictures named like the skin's files (cover.png, b_play.png,\n"
    "... or .tga; skin/README.md lists them with their sizes), and optionally\n"
    "font_blk.afn and disk.ini (title, web, ticker, ticker-outline, then a\n"
    "[credits] section of text). Each picture must have the size of its place,\n"
    "an alpha channel (not the data maps), bands 0 to 8 (the data maps) and be\n"
    "the right way up; every problem is named, one line each, and nothing is\n"
    "written then. PNG pictures become the player's TGA layout, the credits text\n"
    "is set with the skin's ticker font, as tall as it needs.\n"
    "\n"
    "  --title TEXT   the disk's title: the window's name and the tray tip\n"
    "  --web URL      the web page the link button opens (http:// or https://)\n"
    "\n"
    "Exits 0 when OUT.pak is written, 1 with the problems on stderr, 2 for a\n"
    "usage error.\n";

// Both options take a value; runSkin looks them up by these same spellings.
constexpr std::array<std::string_view, 2> kOptions = {"--title", "--web"};

}  // namespace

// Parses the arguments into a SkinRequest, lets makeDiskSkin build the archive in memory, and
// creates the staged output only once that has succeeded, so a refused skin leaves an earlier
// OUT.pak as it was.
int runSkin(Args args) {
  if (wantsHelp(args)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  const std::optional<OptionArgs> split = splitOptions(args, kOptions);
  // Exactly two positional arguments are needed, the folder and the output; otherwise the command
  // ends before it reads the folder.
  if (!split || split->positional.size() != 2) return usageError("skin", kUsage);
  SkinRequest request;
  request.folder = std::filesystem::path(split->positional[0]);
  // An option not given leaves its field of the request at its default.
  if (const auto title = split->value("--title")) request.title = std::string(*title);
  if (const auto web = split->value("--web")) request.web = std::string(*web);
  std::vector<std::string> problems;
  const std::optional<DiskSkin> skin = makeDiskSkin(request, problems);
  std::string problem;
  // Null when makeDiskSkin returned nothing, or when create fails.
  const std::unique_ptr<StagedFile> out =
      skin ? StagedFile::create(std::filesystem::path(split->positional[1]), problem, filesIn(*request.folder))
           : nullptr;
  // The order matters: && stops at the first failure, so commit is reached only after the archive
  // was written to the staging file.
  const bool written = out && writeFileBytes(out->staging(), skin->archive) && out->commit(problem);
  // Tested only with a skin in hand, since otherwise no writing was tried. writeFileBytes takes no
  // message string, so when problem is still empty the line names the output instead.
  if (skin && !written)
    problems.push_back(problem.empty() ? std::string(split->positional[1]) + ": cannot be written" : problem);
  // The lines after this block dereference skin, so makeDiskSkin must add at least one problem
  // whenever it returns nothing.
  if (!problems.empty()) {
    reportProblems("skin", problems);
    return 1;
  }
  for (const std::string& file : skin->taken) std::printf("taken: %s\n", shown(file).c_str());
  for (const std::string& file : skin->passedOver)
    std::printf("passed over (not a skin file): %s\n", shown(file).c_str());
  std::printf("%s: %zu bytes\n", shown(split->positional[1]).c_str(), skin->archive.size());
  return 0;
}

}  // namespace larkspin::kit
