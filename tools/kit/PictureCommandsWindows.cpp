// The Windows kit has no picture commands: their PNG and WebP libraries are
// not among the libraries scripts/windows-deps.sh cross-builds. The Linux
// kit draws the same frames.
#include "KitCommands.h"

#include <cstdio>

namespace larkspin::kit {

namespace {

int notInThisBuild(const char* command) {
  std::fprintf(stderr, "larkspin-kit %s: not in the Windows kit; the Linux kit draws the frames.\n", command);
  return 1;
}

}  // namespace

int runFrames(Args /*args*/) { return notInThisBuild("frames"); }
int runPreview(Args /*args*/) { return notInThisBuild("preview"); }

}  // namespace larkspin::kit
