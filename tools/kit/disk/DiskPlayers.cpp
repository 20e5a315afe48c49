/*
 * Finds, reads and checks the player programs that go onto a disk. prepareDiskPlayers runs the
 * same steps for Linux and then for Windows: playerPath picks the file, preparePlayer reads it
 * into memory and takes off a carried archive, and a check for that system decides. For Linux that
 * is prepareLinux, working from the program's ELF facts; for Windows it is notAWindowsPlayer,
 * reading a few header fields. The steps share one list of problems, and a single failure makes
 * the whole result nothing.
 */
#include "disk/DiskPlayers.h"

#include "RegularFile.h"
#include "disk/CarryingPlayer.h"
#include "disk/DiskLibraries.h"

#include <cstdint>

namespace larkspin::kit {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPlayerStem = "larkspin";

// Does no bounds check: the caller makes sure that `at + size` lies within `bytes`. `size` is at
// most 4, the width of the result. The bytes 4D 5A read as 0x5A4D.
[[nodiscard]] uint32_t littleEndian(std::span<const std::byte> bytes, size_t at, size_t size) {
  uint32_t value = 0;
  for (size_t i = 0; i < size; ++i) value |= std::to_integer<uint32_t>(bytes[at + i]) << (8 * i);
  return value;
}

[[nodiscard]] const char* systemName(PlayerSystem system) {
  return system == PlayerSystem::Linux ? "Linux" : "Windows";
}

// The player to take for `system`: the one named, else the one beside the kit.
[[nodiscard]] std::optional<fs::path> playerPath(PlayerSystem system, const std::optional<fs::path>& given,
                                                 const fs::path& kitFolder, std::vector<std::string>& problems) {
  // With an error code, is_regular_file answers false for a path it cannot examine instead of
  // throwing.
  std::error_code error;
  // A named player that is not there is a problem of its own: the one beside the kit does not step
  // in for it.
  if (given) {
    if (fs::is_regular_file(*given, error)) return *given;
    problems.push_back(given->string() + ": no player there");
    return std::nullopt;
  }
  const fs::path beside = kitFolder / playerFileName(system, std::string(kPlayerStem));
  if (fs::is_regular_file(beside, error)) return beside;
  const bool linux = system == PlayerSystem::Linux;
  problems.push_back(std::string("no ") + systemName(system) + " player beside the kit at " + beside.string() +
                     ": name one with " + (linux ? "--player" : "--windows-player") + ", or make a disk for " +
                     (linux ? "Windows alone with --only windows" : "Linux alone with --only linux"));
  return std::nullopt;
}

// Reads the Linux player and checks what it asks of a listener's system.
[[nodiscard]] bool prepareLinux(DiskPlayer& player, std::vector<std::string>& problems) {
  // Stays in this function unless reading the facts fails; a reason stripElf gives is not passed
  // on.
  std::string problem;
  const std::optional<ElfFacts> facts = readElfFacts(player.program, problem);
  if (!facts) {
    problems.push_back(player.source.string() + ": " + problem);
    return false;
  }
  // A desktop's C++ runtime may be older than the one the player was built
  // with: a release's player carries its own, linked in.
  for (const std::string& library : facts->needed)
    if (!isDesktopBase(library) || library.starts_with("libstdc++")) player.beyondBase.push_back(library);
  // The facts are taken before stripping, which drops the symbols that hasSymbols reports.
  player.newestGlibc = facts->newestGlibc;
  // Stripping may fail without losing the player: stripElf then hands back the same bytes with a
  // reason, and `stripped` stays false.
  if (facts->hasSymbols) {
    player.program = stripElf(player.program, problem);
    player.stripped = problem.empty();
  }
  // A player that is not portable still passes when libraries can be gathered here; beyondBase and
  // newestGlibc then tell the caller what it asks for. Otherwise the message names what is too
  // much, as in "needs libraries beyond a desktop's (2) glibc 2.38".
  if (!player.portable() && !canGatherLibraries()) {
    problems.push_back(player.source.string() + ": a developer's build that needs" +
                       (player.beyondBase.empty() ? "" : " libraries beyond a desktop's (" +
                                                             std::to_string(player.beyondBase.size()) + ")") +
                       (versionNewer(player.newestGlibc, std::string(kGlibcFloor))
                            ? " glibc " + player.newestGlibc
                            : "") +
                       ": take the Linux player of a release, which runs anywhere since glibc " +
                       std::string(kGlibcFloor));
    return false;
  }
  return true;
}

[[nodiscard]] std::optional<DiskPlayer> preparePlayer(PlayerSystem system, const fs::path& source,
                                                      std::vector<std::string>& problems) {
  DiskPlayer player;
  player.system = system;
  player.source = source;
  std::string problem;
  // A player is a few megabytes; anything past this is not one.
  constexpr uint64_t kLargestPlayer = uint64_t{256} << 20;
  std::optional<std::vector<std::byte>> bytes = readRegularFile(source, kLargestPlayer, Links::Follow, problem);
  if (!bytes) {
    problems.push_back(problem);
    return std::nullopt;
  }
  // The size as read, before a carried archive comes off; it has to be taken before the bytes are
  // moved away.
  player.sourceSize = bytes->size();
  player.program = withoutCarriedArchive(std::move(*bytes));
  if (system == PlayerSystem::Windows) {
    if (const std::optional<std::string> wrong = notAWindowsPlayer(player.program)) {
      problems.push_back(source.string() + ": " + *wrong + " (--windows-player takes larkspin.exe)");
      return std::nullopt;
    }
    return player;
  }
  // Unlike the Windows check, this one may change the player: it fills in the needs and replaces
  // the program with its stripped form.
  if (!prepareLinux(player, problems)) return std::nullopt;
  return player;
}

}  // namespace

std::string playerFileName(PlayerSystem system, const std::string& stem) {
  return system == PlayerSystem::Windows ? stem + ".exe" : stem;
}

std::optional<std::string> notAWindowsPlayer(std::span<const std::byte> program) {
  constexpr uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
  constexpr uint32_t kMachineX8664 = 0x8664;
  constexpr uint32_t kOptionalHeader64 = 0x20B;
  constexpr uint32_t kSubsystemGui = 2;
  // 0x40 bytes are enough to hold the four-byte offset at 0x3C that is read next.
  if (program.size() < 0x40 || littleEndian(program, 0, 2) != 0x5A4D) return "not a Windows program";
  // Comes from the file, so it may point anywhere. The test below compares it with the size before
  // subtracting, which keeps the subtraction from wrapping, and asks for 94 bytes from there: the
  // two-byte subsystem field sits at 24 + 68 = 92, the furthest read here.
  const size_t pe = littleEndian(program, 0x3C, 4);
  // Signature, file header (20 bytes), then the optional header up to its
  // subsystem field (68 bytes in).
  if (pe > program.size() || program.size() - pe < 24 + 70 || littleEndian(program, pe, 4) != kPeSignature)
    return "not a Windows program";
  if (littleEndian(program, pe + 4, 2) != kMachineX8664 || littleEndian(program, pe + 24, 2) != kOptionalHeader64)
    return "not a 64-bit x86-64 Windows program";
  if (littleEndian(program, pe + 24 + 68, 2) != kSubsystemGui) return "a console program, not the player";
  return std::nullopt;
}

std::optional<std::vector<DiskPlayer>> prepareDiskPlayers(const PlayerRequest& request, const fs::path& kitFolder,
                                                          std::vector<std::string>& problems) {
  std::vector<DiskPlayer> players;
  bool complete = true;
  // Adds one system's player or marks the result incomplete. It does not stop the other system
  // from being tried, so the maker sees the problems of both in one run. A system that is not
  // wanted counts as no failure; with neither wanted the result is an empty list.
  const auto take = [&](PlayerSystem system, bool wanted, const std::optional<fs::path>& given) {
    if (!wanted) return;
    const std::optional<fs::path> path = playerPath(system, given, kitFolder, problems);
    std::optional<DiskPlayer> player = path ? preparePlayer(system, *path, problems) : std::nullopt;
    if (player)
      players.push_back(std::move(*player));
    else
      complete = false;
  };
  take(PlayerSystem::Linux, request.forLinux, request.linuxPlayer);
  take(PlayerSystem::Windows, request.forWindows, request.windowsPlayer);
  if (!complete) return std::nullopt;
  return players;
}

}  // namespace larkspin::kit
