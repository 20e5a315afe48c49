/*
 * Answers info, render and spectrum with one line on stderr and exit code 2, without looking at
 * their arguments.
 */
#include "KitCommands.h"

#include <cstdio>

namespace larkspin::kit {

static int notYet(const char* name) {
  std::fprintf(stderr, "larkspin-kit %s: not built yet\n", name);
  return 2;
}

int runInfo(Args) { return notYet("info"); }
int runRender(Args) { return notYet("render"); }
int runSpectrum(Args) { return notYet("spectrum"); }

}  // namespace larkspin::kit
