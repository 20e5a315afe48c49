// larkspin-kit: build, inspect and test a music disk from the command line.
#include "KitCommands.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace larkspin::kit {
namespace {

// One row of the command table. run gets the arguments after the command's name, and its result
// becomes the exit status of the program.
struct Command {
  std::string_view name;
  std::string_view summary;
  int (*run)(Args);
};

// Serves both the usage text, which lists the rows in this order, and the lookup in main(), so a
// row added here is listed and callable at once.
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

// The names are string views, which carry a length and need not end in a zero, so each is printed
// with its size as the precision. The caller picks the stream: stdout when help was asked for,
// stderr after a mistake.
void printUsage(std::FILE* out) {
  std::fprintf(out, "usage: larkspin-kit COMMAND [ARGS...]\n\ncommands:\n");
  for (const Command& command : kCommands)
    std::fprintf(out, "  %-10.*s %.*s\n", static_cast<int>(command.name.size()), command.name.data(),
                 static_cast<int>(command.summary.size()), command.summary.data());
  std::fprintf(out, "\n'larkspin-kit COMMAND --help' describes a command.\n");
}

#ifdef _WIN32
// Windows hands main() its arguments in the ANSI code page, which cannot
// hold every name a maker gives ("Café" comes out as one byte for the é,
// an Ω not at all). The kit works in UTF-8: it reads them as UTF-16.
[[nodiscard]] std::vector<std::string> utf8Arguments(int, char**) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  // Starts at 1 to leave out the program's name. A failed split gives a null array, and the loop
  // then does not run.
  for (int i = 1; wide && i < count; ++i) {
    // The first call asks for the size, and the length of -1 makes that size include the
    // terminating zero: "é" needs 2 + 1 = 3 bytes.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    // An argument that cannot be converted becomes one zero byte, which pop_back() turns into an
    // empty string, so the arguments after it keep their positions.
    std::string text(bytes > 0 ? static_cast<size_t>(bytes) : 1u, '\0');
    if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text.data(), bytes, nullptr, nullptr);
    text.pop_back();  // the terminating zero
    arguments.push_back(std::move(text));
  }
  // The array and its strings are one block from CommandLineToArgvW, to be freed with LocalFree,
  // which accepts null.
  LocalFree(wide);
  return arguments;
}
#else
[[nodiscard]] std::vector<std::string> utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}
#endif

}  // namespace
}  // namespace larkspin::kit

int main(int argc, char** argv) {
  using namespace larkspin::kit;
  const std::vector<std::string> arguments = utf8Arguments(argc, argv);
  // Views into arguments, which must stay alive and unchanged until the command has returned.
  const std::vector<std::string_view> all(arguments.begin(), arguments.end());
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
