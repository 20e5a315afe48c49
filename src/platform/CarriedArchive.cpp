/*
 * Looks for an archive from the back of a program file: the length gives the trailer's position,
 * the trailer gives the archive's, and only then is the archive itself read. readCarriedTrailer
 * judges the numbers alone, so it needs no file; readCarriedArchive does the reading and then
 * checks the magics. makeCarriedTrailer writes the same layout that readCarriedTrailer takes
 * apart, so the two must change together.
 */
#include "platform/CarriedArchive.h"

#include "vfs/PakDirectory.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <limits>
#include <string_view>

namespace larkspin {

namespace {

constexpr std::string_view kTag = "LARKSPIN:SKINPAK";
constexpr size_t kTagOffset = 16;
// 16 + 16 = 32: a tag of another length stops the build, and hasTag stays within a full trailer.
static_assert(kTagOffset + kTag.size() == kCarriedTrailerSize);

// The PAK reader keeps sizes and offsets in 32-bit signed numbers.
constexpr uint64_t kMaxArchiveSize = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());

[[nodiscard]] uint64_t readU64(std::span<const std::byte> bytes, size_t offset) {
  uint64_t value = 0;
  // Each byte is widened before the shift, which reaches 56 bits. The bytes 2C 01 followed by
  // zeros give 0x2C + (0x01 << 8) = 300.
  for (size_t i = 0; i < 8; ++i) value |= std::to_integer<uint64_t>(bytes[offset + i]) << (8 * i);
  return value;
}

[[nodiscard]] uint32_t readU32(std::span<const std::byte> bytes, size_t offset) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value |= std::to_integer<uint32_t>(bytes[offset + i]) << (8 * i);
  return value;
}

void appendU64(std::vector<std::byte>& out, uint64_t value) {
  for (size_t i = 0; i < 8; ++i) out.push_back(static_cast<std::byte>((value >> (8 * i)) & 0xFFu));
}

[[nodiscard]] bool hasTag(std::span<const std::byte> trailer) {
  return std::equal(kTag.begin(), kTag.end(), trailer.begin() + kTagOffset,
                    [](char c, std::byte b) { return static_cast<std::byte>(c) == b; });
}

// Reads `count` bytes at `offset` of an open file; empty when it cannot.
[[nodiscard]] std::vector<std::byte> readAt(std::ifstream& file, uint64_t offset, uint64_t count) {
  std::vector<std::byte> bytes(static_cast<size_t>(count));
  file.seekg(static_cast<std::streamoff>(offset));
  file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
  // A short read counts as a failure, so callers never get a partly filled buffer.
  if (!file || static_cast<uint64_t>(file.gcount()) != count) return {};
  return bytes;
}

}  // namespace

bool startsLikePak(std::span<const std::byte> archiveStart) {
  return archiveStart.size() >= 8 && readU32(archiveStart, 0) == kPakMagic1 && readU32(archiveStart, 4) == kPakMagic2;
}

CarriedTrailer readCarriedTrailer(std::span<const std::byte> trailer, uint64_t fileSize) {
  if (trailer.size() != kCarriedTrailerSize || fileSize < kCarriedTrailerSize || !hasTag(trailer)) return {};
  const CarriedPlace place{readU64(trailer, 0), readU64(trailer, 8)};
  const uint64_t end = fileSize - kCarriedTrailerSize;
  // The offset is compared with `end` before the subtraction, which would otherwise wrap around.
  // In a file of 1132 bytes `end` is 1100: offset 1000 with size 100 fits, while offset 1001 with
  // the same size is Damaged.
  const bool fits = place.size >= static_cast<uint64_t>(kPakHeaderSize) && place.size <= kMaxArchiveSize &&
                    place.offset <= end && end - place.offset == place.size;
  return {fits ? CarriedStatus::Found : CarriedStatus::Damaged, fits ? place : CarriedPlace{}};
}

std::vector<std::byte> makeCarriedTrailer(CarriedPlace place) {
  std::vector<std::byte> trailer;
  trailer.reserve(kCarriedTrailerSize);
  appendU64(trailer, place.offset);
  appendU64(trailer, place.size);
  for (const char c : kTag) trailer.push_back(static_cast<std::byte>(c));
  return trailer;
}

CarriedArchive readCarriedArchive(const std::filesystem::path& programFile) {
  std::ifstream file(programFile, std::ios::binary | std::ios::ate);
  if (!file) return {};
  // Opened at its end, the file gives its length here; a failed tellg gives -1, which the next
  // check turns into None.
  const std::streamoff end = file.tellg();
  if (end < static_cast<std::streamoff>(kCarriedTrailerSize)) return {};
  const auto fileSize = static_cast<uint64_t>(end);
  const std::vector<std::byte> trailerBytes = readAt(file, fileSize - kCarriedTrailerSize, kCarriedTrailerSize);
  if (trailerBytes.empty()) return {};
  const CarriedTrailer trailer = readCarriedTrailer(trailerBytes, fileSize);
  if (trailer.status != CarriedStatus::Found) return {trailer.status, {}};
  std::vector<std::byte> archive = readAt(file, trailer.place.offset, trailer.place.size);
  // A failed read leaves the archive empty, which also fails this test and becomes Damaged: the
  // tag was there.
  if (!startsLikePak(archive)) return {CarriedStatus::Damaged, {}};
  return {CarriedStatus::Found, std::move(archive)};
}

}  // namespace larkspin
