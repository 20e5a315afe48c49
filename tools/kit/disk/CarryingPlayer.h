// A copy of the player that carries a skin archive of its own after its
// bytes (platform/CarriedArchive.h), which the player shows before the one
// built into it. The same for the Linux and the Windows player: each looks
// for the archive at the end of its own file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace larkspin::kit {

// `program` without the archive an earlier disk made it carry, if any.
[[nodiscard]] std::vector<std::byte> withoutCarriedArchive(std::vector<std::byte> program);

// Writes `program`, then `archive` and its trailer (nothing after the
// program when `archive` is empty), to `target`, executable. False, with
// one line, when the copy cannot be written.
[[nodiscard]] bool writeCarryingPlayer(std::span<const std::byte> program, std::span<const std::byte> archive,
                                       const std::filesystem::path& target, std::string& problem);

}  // namespace larkspin::kit
