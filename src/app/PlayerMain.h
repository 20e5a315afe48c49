// What every entry point of the player does with its command line: help,
// version or a refusal, else the music folder chosen and entered, the
// platform of this build and the sound engine on its default output handed
// to the player's process life. main (Linux) and WinMain (Windows) only turn
// their arguments into UTF-8 and call this.
#pragma once

#include <span>
#include <string_view>

namespace larkspin {

// `arguments` without the program's name, UTF-8. Returns the exit status:
// kExitNormal, kExitCannotStart (PlayerProcess.h), or 2 for a usage error.
[[nodiscard]] int runPlayerMain(std::span<const std::string_view> arguments);

}  // namespace larkspin
