/*
 * Lets the file layer look into PAK archives. Mounting reads the directory through a short-lived
 * handle and keeps the joined, normalised names with the archive's record; lookups then search
 * that list alone and give a number, which readEntry turns back into a range of bytes. No handle
 * stays open between calls, so reading an entry opens the archive again. The directory belongs to
 * the MountedArchive, not to the format object, so one object can serve several archives.
 */
#include "vfs/PakFormat.h"

#include "vfs/VirtualFileSystem.h"

namespace larkspin {
namespace {

// The archive seen through a file-layer handle, closed when done.
class ArchiveHandle final : public ByteSource {
 public:
  // A disk archive is reopened under the name it was mounted with: its
  // normalised path names no file where the file system tells case apart.
  ArchiveHandle(VirtualFileSystem& files, const MountedArchive& archive) : files_(files) {
    handle_ = archive.data && archive.dataSize > 0
                  ? files_.openMemory({archive.data, static_cast<size_t>(archive.dataSize)})
                  : files_.open(archive.pathAsWritten.empty() ? archive.path : archive.pathAsWritten);
  }
  // Also right after a failed open: closing handle 0 does nothing.
  ~ArchiveHandle() override { files_.close(handle_); }
  ArchiveHandle(const ArchiveHandle&) = delete;
  ArchiveHandle& operator=(const ArchiveHandle&) = delete;

  [[nodiscard]] bool isOpen() const { return handle_ != 0; }
  [[nodiscard]] int32_t size() const { return files_.size(handle_); }
  void seek(int32_t position) { files_.seek(handle_, position); }
  int32_t read(void* destination, int32_t count) override { return files_.read(handle_, destination, count); }

 private:
  VirtualFileSystem& files_;
  int handle_ = 0;
};

// Null after a failed mount or an unmount, and for a directory of another format's type.
const PakDirectoryEntries* directoryOf(const MountedArchive& archive) {
  return dynamic_cast<const PakDirectoryEntries*>(archive.entries.get());
}

}  // namespace

PakFormat::PakFormat(NoticeHandler notice) : notice_(std::move(notice)) {
  extension = "pak";
  prefixFormat = "%s/";
  description = "Outcast's PAK file";
}

// Cuts at the last dot and keeps any folders: "music/a.b.pak" gives "music/a.b/". Without a dot
// the whole path is the base.
std::string PakFormat::prefixFor(const std::string& archivePath) const {
  const size_t dot = archivePath.rfind('.');
  const std::string base = archivePath.substr(0, dot);
  // The prefix format is ours, never the archive's: expand its one "%s".
  std::string prefix = prefixFormat;
  if (const size_t at = prefix.find("%s"); at != std::string::npos) prefix.replace(at, 2, base);
  return prefix;
}

// A failure returns before archive is changed, so its directory stays null and lookups in it find
// nothing.
bool PakFormat::mount(VirtualFileSystem& files, MountedArchive& archive) {
  ArchiveHandle source(files, archive);
  if (!source.isOpen()) return false;
  const int32_t archiveSize = source.size();
  PakListing listing = readPakDirectory(source, archiveSize);
  if (listing.error != PakError::None) return false;

  auto directory = std::make_unique<PakDirectoryEntries>();
  directory->entries.reserve(listing.records.size());
  const std::string prefix = prefixFor(archive.path);
  for (PakRecord& record : listing.records) {
    PakEntry entry;
    // Joined first and normalised after, so that a slash at the seam collapses: "data/" and
    // "\Cover.TGA" become "data/cover.tga".
    entry.name = prefix + record.storedName;
    normalizePath(entry.name);
    entry.offset = record.offset;
    entry.storedSize = record.storedSize;
    entry.unpackedSize = record.unpackedSize;
    // An unusable record is still added, because entry numbers are positions in this list; one bad
    // record does not spoil the rest.
    entry.usable = entry.name.size() <= kPakMaxEntryName && record.fitsIn(archiveSize);
    directory->entries.push_back(std::move(entry));
  }
  archive.entryCount = static_cast<int32_t>(directory->entries.size());
  archive.entries = std::move(directory);
  return true;
}

void PakFormat::unmount(MountedArchive& archive) {
  archive.entries.reset();
  archive.entryCount = 0;
}

int32_t PakFormat::entryCount(const MountedArchive& archive) const { return archive.entryCount; }

int32_t PakFormat::findEntry(const MountedArchive& archive, std::string_view name) const {
  const PakDirectoryEntries* directory = directoryOf(archive);
  if (!directory) return 0;
  // The first usable entry wins when names repeat. The plain comparison relies on both sides being
  // normalised.
  for (size_t index = 0; index < directory->entries.size(); ++index) {
    const PakEntry& entry = directory->entries[index];
    if (entry.usable && entry.name == name) return static_cast<int32_t>(index + 1);
  }
  return 0;
}

std::optional<EntryData> PakFormat::readEntry(VirtualFileSystem& files, const MountedArchive& archive,
                                              int32_t entryNumber) const {
  const PakDirectoryEntries* directory = directoryOf(archive);
  if (!directory || entryNumber < 1 || static_cast<size_t>(entryNumber) > directory->entries.size())
    return std::nullopt;
  const PakEntry& entry = directory->entries[static_cast<size_t>(entryNumber - 1)];
  if (!entry.usable) return std::nullopt;

  ArchiveHandle source(files, archive);
  if (!source.isOpen()) return std::nullopt;
  // A disk archive may have changed since it was mounted.
  if (static_cast<int64_t>(entry.offset) + entry.storedSize > source.size()) return std::nullopt;
  // Returning an empty EntryData instead of nullopt matters: VirtualFileSystem::open would take
  // nullopt as a reason to try the disk for the same name.
  if (entry.storedSize != entry.unpackedSize) {
    notice_("DCL Unsupported", "ERROR");
    // The entry exists but reads as empty; its unpacked bytes would be zeros
    // that no reader can see, so none are allocated.
    return EntryData{};
  }
  EntryData data;
  data.bytes.resize(static_cast<size_t>(entry.storedSize));
  source.seek(entry.offset);
  // A short read gives nothing rather than a buffer whose tail is still zeros.
  if (source.read(data.bytes.data(), entry.storedSize) != entry.storedSize) return std::nullopt;
  data.size = entry.storedSize;
  return data;
}

}  // namespace larkspin
