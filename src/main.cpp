// Larkspin's entry point on Linux: the arguments, which are UTF-8 already,
// handed to the player's main (app/PlayerMain.h), whose answers go to the
// terminal.
#include "app/PlayerMain.h"
#include "app/ProblemReport.h"

#include <cstdio>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const larkspin::CommandLineAnswers answers{
      .inform = [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); },
      .problem = [](std::string_view text) { larkspin::reportProblem(text); },
  };
  return larkspin::runPlayerMain(arguments, answers);
}
