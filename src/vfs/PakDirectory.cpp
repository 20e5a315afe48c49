/*
 * Reads the header and directory of a PAK archive into records, and lays out the same bytes for an
 * archive to be written. Reading pulls strictly forward from a ByteSource, so header words, count
 * and records must be asked for in stored order; the first fault ends it and comes back as a
 * PakError without records. Writing checks the limits before it touches the output, then gives
 * each file its offset in the order in which the data must follow.
 */
#include "vfs/PakDirectory.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace larkspin {
namespace {

bool readInt32(ByteSource& source, int32_t& value) {
  uint8_t bytes[4];
  // A short read fails and leaves value as it was.
  if (source.read(bytes, 4) != 4) return false;
  // Each byte is widened before its shift: a top byte of 0x80 or more would not fit a signed int
  // once moved up by 24.
  value = static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                               static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
  return true;
}

void appendInt32(std::vector<std::byte>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::byte>((value >> shift) & 0xFF));
}

PakError readRecord(ByteSource& source, PakRecord& record) {
  int32_t nameLength = 0;
  if (!readInt32(source, nameLength)) return PakError::TruncatedDirectory;
  // Checked before the resize, where a negative length would turn into a huge unsigned size.
  if (nameLength < 0 || nameLength > kPakMaxStoredName) return PakError::BadNameLength;
  record.storedName.resize(static_cast<size_t>(nameLength));
  if (source.read(record.storedName.data(), nameLength) != nameLength) return PakError::TruncatedDirectory;
  if (!readInt32(source, record.offset) || !readInt32(source, record.storedSize) ||
      !readInt32(source, record.unpackedSize))
    return PakError::TruncatedDirectory;
  return PakError::None;
}

}  // namespace

bool PakRecord::fitsIn(int32_t archiveSize) const {
  if (offset < 0 || storedSize < 0) return false;
  // Summed in 64 bits, since two large 32-bit values could overflow. An entry may end on the last
  // byte: offset 90 and size 10 fit an archive of 100.
  return static_cast<int64_t>(offset) + storedSize <= archiveSize;
}

PakListing readPakDirectory(ByteSource& source, int32_t archiveSize) {
  PakListing listing;
  int32_t magic1 = 0, magic2 = 0, unused1 = 0, unused2 = 0, count = 0;
  if (!readInt32(source, magic1) || !readInt32(source, magic2) || !readInt32(source, unused1) ||
      !readInt32(source, unused2) || !readInt32(source, count)) {
    listing.error = PakError::ShortHeader;
    return listing;
  }
  if (static_cast<uint32_t>(magic1) != kPakMagic1 || static_cast<uint32_t>(magic2) != kPakMagic2) {
    listing.error = PakError::BadMagic;
    return listing;
  }
  if (count <= 0) return listing;  // an empty directory is a valid archive
  // Dividing avoids the overflow that multiplying count could cause. An archive of 100 bytes has
  // 80 behind its header, room for 5 records, so a count of 6 is refused before anything is
  // allocated.
  if (count > (archiveSize - kPakHeaderSize) / kPakMinRecordSize) {
    listing.error = PakError::TooManyEntries;
    return listing;
  }
  listing.records.resize(static_cast<size_t>(count));
  for (PakRecord& record : listing.records) {
    listing.error = readRecord(source, record);
    if (listing.error != PakError::None) {
      // Records read before the fault are dropped, so an error comes with an empty list.
      listing.records.clear();
      return listing;
    }
  }
  return listing;
}

std::string_view describe(PakError error) {
  switch (error) {
    case PakError::None: return "no problem";
    case PakError::CannotOpen: return "cannot be opened";
    case PakError::ShortHeader: return "too short for a PAK header";
    case PakError::BadMagic: return "not a PAK archive (bad magic numbers)";
    case PakError::TooManyEntries: return "entry count exceeds what the archive can hold";
    case PakError::BadNameLength: return "a directory record has a negative or over-long name length";
    case PakError::TruncatedDirectory: return "the archive ends inside its directory";
  }
  return "unknown problem";
}

bool buildPakHead(std::span<const PakEntryPlan> entries, std::vector<std::byte>& head, std::string& problem) {
  int64_t directorySize = 0;
  uint64_t dataSize = 0;
  for (const PakEntryPlan& entry : entries) {
    if (entry.storedName.size() > static_cast<size_t>(kPakMaxStoredName)) {
      problem = "name longer than 255 bytes: " + entry.storedName;
      return false;
    }
    // Four 32-bit numbers go with each name.
    directorySize += 16 + static_cast<int64_t>(entry.storedName.size());
    dataSize += std::min<uint64_t>(entry.size, uint64_t{1} << 32);  // each capped: the sum cannot wrap
  }
  // Within this limit every offset and size fits a positive int32_t, so the narrowing casts below
  // lose nothing.
  if (static_cast<uint64_t>(kPakHeaderSize + directorySize) + dataSize > INT32_MAX) {
    problem = "the archive would exceed 2 GiB";
    return false;
  }
  head.clear();
  head.reserve(static_cast<size_t>(kPakHeaderSize + directorySize));
  appendInt32(head, kPakMagic1);
  appendInt32(head, kPakMagic2);
  appendInt32(head, 1);
  appendInt32(head, 3);
  appendInt32(head, static_cast<uint32_t>(entries.size()));
  // Data starts right behind the directory: names of 5 and 3 bytes give 20 + 21 + 19 = 60, and a
  // first file of 100 bytes puts the second at 160.
  auto offset = static_cast<uint32_t>(kPakHeaderSize + directorySize);
  for (const PakEntryPlan& entry : entries) {
    appendInt32(head, static_cast<uint32_t>(entry.storedName.size()));
    const auto* name = reinterpret_cast<const std::byte*>(entry.storedName.data());
    head.insert(head.end(), name, name + entry.storedName.size());
    const auto size = static_cast<uint32_t>(entry.size);
    appendInt32(head, offset);
    // Stored and unpacked size are equal, which marks the entry as not packed.
    appendInt32(head, size);
    appendInt32(head, size);
    offset += size;
  }
  return true;
}

bool buildPakArchive(std::span<const PakSourceFile> files, std::vector<std::byte>& archive, std::string& problem) {
  std::vector<PakEntryPlan> entries;
  entries.reserve(files.size());
  for (const PakSourceFile& file : files) entries.push_back({file.storedName, file.bytes.size()});
  if (!buildPakHead(entries, archive, problem)) return false;
  for (const PakSourceFile& file : files) archive.insert(archive.end(), file.bytes.begin(), file.bytes.end());
  return true;
}

}  // namespace larkspin
