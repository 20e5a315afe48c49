// Feeds arbitrary bytes to what the kit reads of a player a maker names
// (--player, --windows-player): the ELF facts, the stripped copy and the
// Windows header check. Whatever the bytes, a refusal says why, and a
// stripped copy reads as an ELF program again when the original did.
#include "disk/DiskPlayers.h"
#include "disk/ElfProgram.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

using namespace larkspin::kit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto bytes = std::as_bytes(std::span(data, size));
  std::string problem;
  const std::optional<ElfFacts> facts = readElfFacts(bytes, problem);
  if (!facts && problem.empty()) std::abort();
  const std::vector<std::byte> stripped = stripElf(bytes, problem);
  std::string again;
  if (facts && !readElfFacts(stripped, again)) std::abort();
  (void)notAWindowsPlayer(bytes);
  return 0;
}
