// A skin archive carried at the end of a copy of the program file, where
// larkspin-kit disk puts a disk maker's skin. The program file keeps its own
// bytes unchanged; after them come the archive's bytes and a trailer of
// kCarriedTrailerSize bytes:
//
//   offset  size  field
//   0       8     where the archive starts, from the start of the file
//   8       8     the archive's size in bytes
//   16      16    the tag "LARKSPIN:SKINPAK"
//
// both numbers unsigned little-endian. The archive must end where the
// trailer starts and begin with the PAK magics. The loader maps only the
// program's own segments, so the bytes after them change nothing of how it
// runs; this works alike for ELF and PE files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace larkspin {

inline constexpr size_t kCarriedTrailerSize = 32;

// Where a carried archive lies in a program file.
struct CarriedPlace {
  uint64_t offset = 0;
  uint64_t size = 0;
  friend bool operator==(const CarriedPlace&, const CarriedPlace&) = default;
};

enum class CarriedStatus {
  None,     // no trailer: the program carries nothing
  Found,    // a well-formed archive
  Damaged,  // the tag is there but the rest does not hold together
};

// Reads the last kCarriedTrailerSize bytes of a file of `fileSize` bytes.
// None without the tag; Damaged when the place does not lie just before the
// trailer or the size is not that of a PAK archive (20 bytes to 2 GiB).
// Found still wants the archive's first bytes checked (startsLikePak).
struct CarriedTrailer {
  CarriedStatus status = CarriedStatus::None;
  CarriedPlace place;
};
[[nodiscard]] CarriedTrailer readCarriedTrailer(std::span<const std::byte> trailer, uint64_t fileSize);
// The PAK archive's two magics open `archiveStart`.
[[nodiscard]] bool startsLikePak(std::span<const std::byte> archiveStart);

// The trailer for an archive of `size` bytes appended at `offset`.
[[nodiscard]] std::vector<std::byte> makeCarriedTrailer(CarriedPlace place);

// The archive a program file carries, read whole; the status says whether
// there was one and whether it held together. A file that cannot be read is
// None.
struct CarriedArchive {
  CarriedStatus status = CarriedStatus::None;
  std::vector<std::byte> bytes;  // Found only
};
[[nodiscard]] CarriedArchive readCarriedArchive(const std::filesystem::path& programFile);

}  // namespace larkspin
