#include "vfs/PakDirectory.h"

#include <climits>
#include <cstring>

namespace larkspin {
namespace {

bool readInt32(ByteSource& source, int32_t& value) {
  uint8_t bytes[4];
  if (source.read(bytes, 4) != 4) return false;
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
  if (count > (archiveSize - kPakHeaderSize) / kPakMinRecordSize) {
    listing.error = PakError::TooManyEntries;
    return listing;
  }
  listing.records.resize(static_cast<size_t>(count));
  for (PakRecord& record : listing.records) {
    listing.error = readRecord(source, record);
    if (listing.error != PakError::None) {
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

bool buildPakArchive(std::span<const PakSourceFile> files, std::vector<std::byte>& archive, std::string& problem) {
  int64_t directorySize = 0;
  int64_t dataSize = 0;
  for (const PakSourceFile& file : files) {
    if (file.storedName.size() > static_cast<size_t>(kPakMaxStoredName)) {
      problem = "name longer than 255 bytes: " + file.storedName;
      return false;
    }
    directorySize += 16 + static_cast<int64_t>(file.storedName.size());
    dataSize += static_cast<int64_t>(file.bytes.size());
  }
  if (kPakHeaderSize + directorySize + dataSize > INT32_MAX) {
    problem = "the archive would exceed 2 GiB";
    return false;
  }
  archive.clear();
  archive.reserve(static_cast<size_t>(kPakHeaderSize + directorySize + dataSize));
  appendInt32(archive, kPakMagic1);
  appendInt32(archive, kPakMagic2);
  appendInt32(archive, 1);
  appendInt32(archive, 3);
  appendInt32(archive, static_cast<uint32_t>(files.size()));
  auto offset = static_cast<uint32_t>(kPakHeaderSize + directorySize);
  for (const PakSourceFile& file : files) {
    appendInt32(archive, static_cast<uint32_t>(file.storedName.size()));
    const auto* name = reinterpret_cast<const std::byte*>(file.storedName.data());
    archive.insert(archive.end(), name, name + file.storedName.size());
    const auto size = static_cast<uint32_t>(file.bytes.size());
    appendInt32(archive, offset);
    appendInt32(archive, size);
    appendInt32(archive, size);
    offset += size;
  }
  for (const PakSourceFile& file : files) archive.insert(archive.end(), file.bytes.begin(), file.bytes.end());
  return true;
}

}  // namespace larkspin
