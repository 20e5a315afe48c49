// The subcommands of larkspin-kit. Each takes the arguments after its own
// name and returns the process exit code; each answers --help itself.
#pragma once

#include <span>
#include <string_view>

namespace larkspin::kit {

using Args = std::span<const std::string_view>;

int runPak(Args args);
int runTracks(Args args);
int runInfo(Args args);
int runRender(Args args);
int runSpectrum(Args args);
int runFrames(Args args);
int runPreview(Args args);
int runSkin(Args args);
int runDisk(Args args);
int runDataMap(Args args);
int runCheck(Args args);

// True when the arguments ask for help (-h or --help anywhere).
[[nodiscard]] bool wantsHelp(Args args);

}  // namespace larkspin::kit
