// The seam between the file layer and archive layouts. A format handler
// builds a directory when an archive is mounted, answers lookups with entry
// numbers (counted from 1, 0 = absent) and reads an entry into a new buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace larkspin {

class VirtualFileSystem;

// A format's own directory of one mounted archive.
struct ArchiveDirectory {
  virtual ~ArchiveDirectory() = default;
};

// One mounted archive, as the file layer records it.
struct MountedArchive {
  int32_t formatIndex = 0;
  std::string path;                            // normalised, e.g. "data.pak"
  std::string pathAsWritten;                   // the caller's spelling, for reopening on disk
  int32_t entryCount = 0;                      // set by the format's mount
  std::unique_ptr<ArchiveDirectory> entries;   // built by mount, released by unmount
  const std::byte* data = nullptr;             // the archive when mounted from memory
  int32_t dataSize = 0;                        // 0 when read from disk
};

// An entry's bytes as readEntry hands them out. `size` is what the opened file
// reports: it is 0 for an entry the format cannot decode, whose bytes are then
// zeros.
struct EntryData {
  std::vector<std::byte> bytes;
  int32_t size = 0;
};

class ArchiveFormat {
 public:
  virtual ~ArchiveFormat() = default;

  // Builds the archive's directory; false leaves it empty.
  virtual bool mount(VirtualFileSystem& files, MountedArchive& archive) { (void)files, (void)archive; return false; }
  virtual void unmount(MountedArchive& archive) { (void)archive; }
  [[nodiscard]] virtual int32_t entryCount(const MountedArchive& archive) const { (void)archive; return 0; }
  // `name` is already normalised. Returns the entry number from 1, or 0.
  [[nodiscard]] virtual int32_t findEntry(const MountedArchive& archive, std::string_view name) const {
    (void)archive, (void)name;
    return 0;
  }
  [[nodiscard]] virtual std::optional<EntryData> readEntry(VirtualFileSystem& files, const MountedArchive& archive,
                                                           int32_t entry) const {
    (void)files, (void)archive, (void)entry;
    return std::nullopt;
  }

  std::string extension;      // lower case, without the dot
  std::string prefixFormat;   // printf-style; turns the base name into the entries' prefix
  std::string description;

 protected:
  ArchiveFormat() = default;
  ArchiveFormat(const ArchiveFormat&) = delete;
  ArchiveFormat& operator=(const ArchiveFormat&) = delete;
};

}  // namespace larkspin
