/*
 * Appends an archive and its trailer to a player's bytes and writes the result as an executable
 * file, or cuts such an archive off again at the offset its trailer records.
 */
#include "disk/CarryingPlayer.h"

#include "platform/CarriedArchive.h"
#include "skin/PictureFiles.h"

namespace larkspin::kit {

namespace fs = std::filesystem;

std::vector<std::byte> withoutCarriedArchive(std::vector<std::byte> program) {
  // Taking the last kCarriedTrailerSize bytes needs at least that many to be there.
  if (program.size() < kCarriedTrailerSize) return program;
  const CarriedTrailer carried =
      readCarriedTrailer(std::span(program).last(kCarriedTrailerSize), static_cast<uint64_t>(program.size()));
  if (carried.status == CarriedStatus::Found) program.resize(static_cast<size_t>(carried.place.offset));
  return program;
}

bool writeCarryingPlayer(std::span<const std::byte> program, std::span<const std::byte> archive,
                         const fs::path& target, std::string& problem) {
  std::vector<std::byte> bytes(program.begin(), program.end());
  if (!archive.empty()) {
    // The size is read before anything is appended: a program of 1000 bytes with an archive of 200
    // gives the place {1000, 200}, and withoutCarriedArchive later resizes back to 1000.
    const CarriedPlace place{static_cast<uint64_t>(bytes.size()), static_cast<uint64_t>(archive.size())};
    bytes.insert(bytes.end(), archive.begin(), archive.end());
    const std::vector<std::byte> trailer = makeCarriedTrailer(place);
    bytes.insert(bytes.end(), trailer.begin(), trailer.end());
  }
  if (!writeFileBytes(target, bytes)) {
    problem = target.string() + ": cannot be written";
    return false;
  }
  std::error_code error;
  fs::permissions(target, fs::perms(0755), error);
  if (error) {
    problem = target.string() + ": " + error.message();
    return false;
  }
  return true;
}

}  // namespace larkspin::kit
