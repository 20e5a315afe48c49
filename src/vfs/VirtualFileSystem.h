// The player's small file layer: sixteen handles over files that live inside
// mounted archives, in caller-owned memory blocks, or on disk.
//
// Policies
// - Handles are 1..16; 0 means "no file". Every operation checks its handle
//   and answers 0 (or does nothing) for a bad or closed one.
// - Every name is normalised (normalizePath) before it is compared or opened.
//   Names of 256 bytes or more, before or after normalisation, are refused.
// - Archives are always searched before the disk; among archives the one
//   mounted first wins.
// - A format reopens a disk archive through the layer for every entry it
//   reads. While it reads one, lookups pass over that archive, so the reopen
//   never lands inside it (an archive holding its own name, or a chain of
//   archives that leads back to one being read): it goes on to the other
//   archives and the disk, and the nesting ends after at most 256 levels.
// - Sizes and positions are signed 32-bit. A disk file of 2 GiB or more is
//   refused rather than reported with a wrapped size.
// - Not thread-safe: one thread (the GUI thread) owns the layer.
#pragma once

#include "vfs/ArchiveFormat.h"
#include "vfs/FileSlot.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace larkspin {

inline constexpr int kFileSlotCount = 16;
inline constexpr int kMaxFormats = 16;
inline constexpr int kMaxArchives = 256;

// Lookup requests and answers of locate().
inline constexpr uint32_t FoundInArchive = 0x20000000;
inline constexpr uint32_t FoundOnDisk = 0x10000000;

// Where locate() found a name inside the archives.
struct EntryLocation {
  int32_t entry = 0;         // counted from 1 within its archive
  int32_t formatIndex = 0;
  int32_t archiveIndex = 0;
};

// Rewrites a name in place: backslashes become slashes, runs of slashes
// collapse to one, ASCII capitals are lowered. Nothing else changes: "." and
// ".." stay, as do leading and trailing slashes and bytes of 0x80 and above.
void normalizePath(std::string& name);
[[nodiscard]] std::string normalizedPath(std::string_view name);

// The text after the last '.' of the name; empty when there is none.
[[nodiscard]] std::string_view extensionOf(std::string_view name);

class VirtualFileSystem {
 public:
  VirtualFileSystem() = default;
  ~VirtualFileSystem();
  VirtualFileSystem(const VirtualFileSystem&) = delete;
  VirtualFileSystem& operator=(const VirtualFileSystem&) = delete;

  // Appends a format handler (not owned; it must outlive the layer). Its
  // position is its format index. False once sixteen are registered.
  bool registerFormat(ArchiveFormat& format);

  // Mounts an archive with the first format whose extension matches the
  // path's. `data` is the whole archive (it must stay valid until
  // unmountAll); an empty span reads it from disk under `path`. A record is
  // kept whenever a format matched, even if its mount failed (lookups in it
  // then find nothing). Returns true when the format built a directory.
  // Refused without a record: no matching format, a path of 256 bytes or
  // more, or 256 archives already mounted.
  bool mountByExtension(std::string_view path, std::span<const std::byte> data = {});

  // Releases every archive through its format, in mount order.
  void unmountAll();

  // Looks a name up in the archives and/or on disk, as `flags` asks.
  // Returns FoundInArchive (and fills `location` if given), FoundOnDisk or 0.
  [[nodiscard]] uint32_t locate(std::string_view name, uint32_t flags,
                                EntryLocation* location = nullptr) const;

  // Opens a name: archives first, then the disk. Returns 1..16, or 0.
  [[nodiscard]] int open(std::string_view name);
  // Opens a caller-owned block as a file; the block must outlive the handle.
  [[nodiscard]] int openMemory(std::span<const std::byte> data);
  void close(int handle);

  // Copies up to `count` bytes to `destination`; returns how many were copied.
  int32_t read(int handle, void* destination, int32_t count);
  [[nodiscard]] int32_t size(int handle) const;
  // Returns the position before the call; a position of 0 or more also moves
  // there (memory files may be positioned past their end), a negative one
  // only reports.
  int32_t seek(int handle, int32_t position);

  // Convenience for "open, size, read all, close": the whole file, or nothing
  // when it cannot be opened or reads short.
  [[nodiscard]] std::optional<std::vector<std::byte>> readWholeFile(std::string_view name);

  [[nodiscard]] int formatCount() const { return formatCount_; }
  [[nodiscard]] int archiveCount() const { return archiveCount_; }
  [[nodiscard]] const MountedArchive& archive(int index) const { return archives_.at(static_cast<size_t>(index)); }

 private:
  [[nodiscard]] FileSlot* slotFor(int handle);
  [[nodiscard]] const FileSlot* slotFor(int handle) const;
  [[nodiscard]] int lowestFreeSlot() const;

  std::array<FileSlot, kFileSlotCount> slots_{};
  std::array<ArchiveFormat*, kMaxFormats> formats_{};
  int formatCount_ = 0;
  std::vector<MountedArchive> archives_ = std::vector<MountedArchive>(kMaxArchives);
  int archiveCount_ = 0;
  std::array<bool, kMaxArchives> beingRead_{};  // a format is reading the archive; lookups pass over it
};

}  // namespace larkspin
