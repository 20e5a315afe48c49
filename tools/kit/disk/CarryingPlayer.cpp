#include "disk/CarryingPlayer.h"

#include "skin/PictureFiles.h"
#include "platform/CarriedArchive.h"

#include <vector>

namespace larkspin::kit {

namespace fs = std::filesystem;

bool writeCarryingPlayer(const fs::path& player, std::span<const std::byte> archive, const fs::path& target,
                         std::string& problem) {
  std::optional<std::vector<std::byte>> bytes = readFileBytes(player);
  if (!bytes) {
    problem = player.string() + ": cannot be read";
    return false;
  }
  if (bytes->size() >= kCarriedTrailerSize) {
    const CarriedTrailer carried =
        readCarriedTrailer(std::span(*bytes).last(kCarriedTrailerSize), static_cast<uint64_t>(bytes->size()));
    if (carried.status == CarriedStatus::Found) bytes->resize(static_cast<size_t>(carried.place.offset));
  }
  if (!archive.empty()) {
    const CarriedPlace place{static_cast<uint64_t>(bytes->size()), static_cast<uint64_t>(archive.size())};
    bytes->insert(bytes->end(), archive.begin(), archive.end());
    const std::vector<std::byte> trailer = makeCarriedTrailer(place);
    bytes->insert(bytes->end(), trailer.begin(), trailer.end());
  }
  std::error_code error;
  if (!writeFileBytes(target, *bytes)) {
    problem = target.string() + ": cannot be written";
    return false;
  }
  fs::permissions(target, fs::perms(0755), error);
  if (error) {
    problem = target.string() + ": " + error.message();
    return false;
  }
  return true;
}

}  // namespace larkspin::kit
