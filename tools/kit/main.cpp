// larkspin-kit: build, inspect and test a music disk from the command line.
#include "KitCommands.h"

#include <cstdio>
#include <string_view>
#include <vector>

namespace larkspin::kit {
namespace {

struct Command {
  std::string_view name;
  std::string_view summary;
  int (*run)(Args);
};

constexpr Command kCommands[] = {
    {"pak", "create, list or extract PAK archives", runPak},
    {"tracks", "print the track list the player would build in a folder", runTracks},
    {"info", "print a music file's kind and length", runInfo},
    {"render", "render a music file to a WAV file through the engine", runRender},
    {"spectrum", "print the 1024 spectrum magnitudes at a time of a track", runSpectrum},
    {"frames", "draw the player's frames for a music file as PNG files", runFrames},
    {"preview", "draw the player's frames for a music file as an animated WebP", runPreview},
    {"skin", "check a folder of pictures and pack it as a skin archive", runSkin},
    {"disk", "make a disk folder that plays on other machines", runDisk},
    {"datamap", "make a data map from pictures of bands and thresholds", runDataMap},
    {"check", "check a folder or disk: what plays, loudness, peaks, names", runCheck},
};

void printUsage(std::FILE* out) {
  std::fprintf(out, "usage: larkspin-kit COMMAND [ARGS...]\n\ncommands:\n");
  for (const Command& command : kCommands)
    std::fprintf(out, "  %-10.*s %.*s\n", static_cast<int>(command.name.size()), command.name.data(),
                 static_cast<int>(command.summary.size()), command.summary.data());
  std::fprintf(out, "\n'larkspin-kit COMMAND --help' describes a command.\n");
}

}  // namespace
}  // namespace larkspin::kit

int main(int argc, char** argv) {
  using namespace larkspin::kit;
  const std::vector<std::string_view> all(argv + 1, argv + argc);
  if (all.empty()) {
    printUsage(stderr);
    return 2;
  }
  if (all.front() == "--help" || all.front() == "-h" || all.front() == "help") {
    printUsage(stdout);
    return 0;
  }
  for (const Command& command : kCommands)
    if (command.name == all.front()) return command.run(Args(all).subspan(1));
  std::fprintf(stderr, "larkspin-kit: unknown command '%.*s'\n", static_cast<int>(all.front().size()),
               all.front().data());
  printUsage(stderr);
  return 2;
}
