// A copy of the player that carries a skin archive of its own after its
// bytes (platform/CarriedArchive.h), which the player shows before the one
// built into it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>

namespace larkspin::kit {

// Writes `player`'s bytes, without any archive it carried already, then
// `archive` and its trailer (nothing after the bytes when `archive` is
// empty), to `target`, executable. False, with one line, when the player
// cannot be read or the copy written.
[[nodiscard]] bool writeCarryingPlayer(const std::filesystem::path& player, std::span<const std::byte> archive,
                                       const std::filesystem::path& target, std::string& problem);

}  // namespace larkspin::kit
