// The PAK archive format handler. Entries are found as the archive's base
// name, a slash, and the stored name, normalised: "data.pak" holding
// "cover.tga" serves "data/cover.tga".
#pragma once

#include "vfs/ArchiveFormat.h"
#include "vfs/Notice.h"
#include "vfs/PakDirectory.h"

#include <string>
#include <vector>

namespace larkspin {

// Joined names (prefix and stored name) are kept to 251 characters.
inline constexpr size_t kPakMaxEntryName = 251;

struct PakEntry {
  std::string name;  // prefix and stored name, normalised
  int32_t offset = 0;
  int32_t storedSize = 0;
  int32_t unpackedSize = 0;
  // False for a record whose name is too long or whose bytes lie outside
  // the archive: lookups pass over it, so it reads as missing.
  bool usable = true;
};

struct PakDirectoryEntries final : ArchiveDirectory {
  std::vector<PakEntry> entries;
};

class PakFormat final : public ArchiveFormat {
 public:
  // `notice` tells the user about an entry we cannot unpack; it must be set
  // to something that reaches the user (a message box in the player).
  explicit PakFormat(NoticeHandler notice = printNotice);

  bool mount(VirtualFileSystem& files, MountedArchive& archive) override;
  void unmount(MountedArchive& archive) override;
  [[nodiscard]] int32_t entryCount(const MountedArchive& archive) const override;
  [[nodiscard]] int32_t findEntry(const MountedArchive& archive, std::string_view name) const override;
  [[nodiscard]] std::optional<EntryData> readEntry(VirtualFileSystem& files, const MountedArchive& archive,
                                                   int32_t entry) const override;

  void setNoticeHandler(NoticeHandler notice) { notice_ = std::move(notice); }

 private:
  [[nodiscard]] std::string prefixFor(const std::string& archivePath) const;

  NoticeHandler notice_;
};

}  // namespace larkspin
