// The players a disk carries: the Linux player and the Windows player, so
// that every listener has one to double-click. They are found beside the
// kit (a release's folder holds both) or named by the maker, checked for
// what they are, and made ready for the disk: the archive an earlier disk
// made them carry taken off, and the Linux player's symbols and debugging
// information dropped (a developer's build carries megabytes of them).
#pragma once

#include "disk/ElfProgram.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace larkspin::kit {

enum class PlayerSystem { Linux, Windows };

// The glibc every Linux player of a release runs on: Debian 11, Ubuntu 20.04.
inline constexpr std::string_view kGlibcFloor = "2.31";

// What the maker asked for: players named on the command line, and the
// systems the disk is for (both unless --only says otherwise).
struct PlayerRequest {
  std::optional<std::filesystem::path> linuxPlayer;    // --player
  std::optional<std::filesystem::path> windowsPlayer;  // --windows-player
  bool forLinux = true;
  bool forWindows = true;
};

struct DiskPlayer {
  PlayerSystem system = PlayerSystem::Linux;
  std::filesystem::path source;
  uintmax_t sourceSize = 0;
  std::vector<std::byte> program;  // ready to carry the disk's archive
  bool stripped = false;           // symbols and debugging information dropped
  // Linux: what it asks of a listener's system beyond glibc 2.31, X11 and
  // ALSA (a developer's build): its other libraries and a newer glibc.
  std::vector<std::string> beyondBase;
  std::string newestGlibc;

  [[nodiscard]] bool portable() const { return beyondBase.empty() && !versionNewer(newestGlibc, std::string(kGlibcFloor)); }
};

// The file name of each system's player beside the kit and on a disk.
[[nodiscard]] std::string playerFileName(PlayerSystem system, const std::string& stem);

// The players for `request`, read and checked; nothing, with every problem
// in `problems`, when one is missing or is not what it should be.
// `kitFolder` is where the kit lies (its players are looked for there).
[[nodiscard]] std::optional<std::vector<DiskPlayer>> prepareDiskPlayers(const PlayerRequest& request,
                                                                        const std::filesystem::path& kitFolder,
                                                                        std::vector<std::string>& problems);

// Nothing when `program` is a 64-bit Windows program for the desktop (PE32+,
// x86-64, the GUI subsystem); else what it is not.
[[nodiscard]] std::optional<std::string> notAWindowsPlayer(std::span<const std::byte> program);

}  // namespace larkspin::kit
