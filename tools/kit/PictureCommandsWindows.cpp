// The Windows kit has no picture commands and does not make disks: their
// PNG and WebP libraries are not among the libraries scripts/windows-deps.sh
// cross-builds, and a disk carries the Linux player. The Linux kit does both.
#include "KitCommands.h"

#include <cstdio>

namespace larkspin::kit {

namespace {

int notInThisBuild(const char* command) {
  std::fprintf(stderr, "larkspin-kit %s: not in the Windows kit; the Linux kit has it.\n", command);
  return 1;
}

}  // namespace

int runFrames(Args /*args*/) { return notInThisBuild("frames"); }
int runPreview(Args /*args*/) { return notInThisBuild("preview"); }
int runSkin(Args /*args*/) { return notInThisBuild("skin"); }
int runDisk(Args /*args*/) { return notInThisBuild("disk"); }
int runDataMap(Args /*args*/) { return notInThisBuild("datamap"); }

}  // namespace larkspin::kit
