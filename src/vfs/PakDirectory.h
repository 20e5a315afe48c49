// The PAK archive layout, read strictly: a 20-byte header (two magics, two
// words this system does not use, the entry count) and a directory of
// (name length, name, offset, stored size, unpacked size) records, all
// numbers 32-bit little-endian. Shared by the mount and by larkspin-kit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace larkspin {

inline constexpr uint32_t kPakMagic1 = 0x00006E71;
inline constexpr uint32_t kPakMagic2 = 0x097DD4D3;
inline constexpr int32_t kPakHeaderSize = 20;
inline constexpr int32_t kPakMinRecordSize = 16;   // length, offset, two sizes, an empty name
inline constexpr int32_t kPakMaxStoredName = 255;  // names are kept in 256-byte buffers

// Whole-archive faults: the directory cannot be trusted, nothing is mounted.
enum class PakError {
  None,
  CannotOpen,
  ShortHeader,
  BadMagic,
  TooManyEntries,      // more records than the archive has room for
  BadNameLength,       // negative, or 256 bytes and more
  TruncatedDirectory,  // the archive ends inside the directory
};

// One record as stored.
struct PakRecord {
  std::string storedName;
  int32_t offset = 0;
  int32_t storedSize = 0;
  int32_t unpackedSize = 0;

  // The bytes lie inside an archive of `archiveSize` bytes.
  [[nodiscard]] bool fitsIn(int32_t archiveSize) const;
  // Stored differently from its unpacked form: a packing method we do not read.
  [[nodiscard]] bool isPacked() const { return storedSize != unpackedSize; }
};

struct PakListing {
  PakError error = PakError::None;
  std::vector<PakRecord> records;
};

// Pulls bytes in order from wherever the archive lives.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Copies up to `count` bytes; returns how many were copied.
  virtual int32_t read(void* destination, int32_t count) = 0;
};

// Reads header and directory; `archiveSize` bounds the entry count so that a
// hostile count cannot make us allocate or loop beyond what the bytes hold.
[[nodiscard]] PakListing readPakDirectory(ByteSource& source, int32_t archiveSize);

[[nodiscard]] std::string_view describe(PakError error);

// An entry of an archive about to be written: its name and its size.
struct PakEntryPlan {
  std::string storedName;
  uint64_t size = 0;
};
// The header (1 and 3 in the unused words) and directory of an archive
// whose data follows them, in record order, so that an archive can be
// written one file at a time. False, with one line, when the names or the
// total size do not fit the format's limits.
[[nodiscard]] bool buildPakHead(std::span<const PakEntryPlan> entries, std::vector<std::byte>& head,
                                std::string& problem);

// Builds a complete archive image, laid out as buildPakHead says.
struct PakSourceFile {
  std::string storedName;
  std::vector<std::byte> bytes;
};
[[nodiscard]] bool buildPakArchive(std::span<const PakSourceFile> files, std::vector<std::byte>& archive,
                                   std::string& problem);

}  // namespace larkspin
