// What every entry point of the player does with its command line: help,
// version or a refusal, else what to play chosen and its folder entered,
// the platform of this build and the sound engine on its default output
// handed to the player's process life. main (Linux) and WinMain (Windows)
// only turn their arguments into UTF-8, say where the answers go, and call
// this.
#pragma once

#include <functional>
#include <span>
#include <string_view>

namespace larkspin {

// Where the player's answers to its command line go. A terminal's user
// reads them on standard output and standard error; a Windows program
// started from a shortcut or by a file dropped on it has no console, so
// its listener reads them in a message box.
struct CommandLineAnswers {
  std::function<void(std::string_view text)> inform;   // the help, the version
  std::function<void(std::string_view text)> problem;  // why nothing plays (one sentence)
};

// `arguments` without the program's name, UTF-8. Returns the exit status:
// kExitNormal, kExitCannotStart (PlayerProcess.h; also when what was given
// cannot be played), or 2 for a usage error.
[[nodiscard]] int runPlayerMain(std::span<const std::string_view> arguments, const CommandLineAnswers& answers);

}  // namespace larkspin
