// Larkspin's entry point on Linux: the arguments, which are UTF-8 already,
// handed to the player's main (app/PlayerMain.h).
#include "app/PlayerMain.h"

#include <string_view>
#include <vector>

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  return larkspin::runPlayerMain(arguments);
}
