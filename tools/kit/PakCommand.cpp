/*
 * Reports on stderr that pak is unavailable and returns 2.
 */
#include "KitCommands.h"

#include <cstdio>

namespace larkspin::kit {

int runPak(Args) {
  std::fprintf(stderr, "larkspin-kit pak: not built yet\n");
  return 2;
}

}  // namespace larkspin::kit
