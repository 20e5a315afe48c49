// larkspin-kit-pak: the pak command of larkspin-kit on its own, for the
// build, which packs the skin archive that larkspin-kit then carries.
#include "KitCommands.h"

#include <string_view>
#include <vector>

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  return larkspin::kit::runPak(args);
}
