/*
 * Opens archive entries, disk files and memory blocks behind one kind of handle, a slot number
 * plus one, so that 0 can mean failure. Formats must be registered before archives are mounted. A
 * name goes to the first mounted archive that has it, and to the disk when none has or the entry
 * cannot be read. Formats read their archives through this same layer, so open can run inside
 * mount and inside itself; the order of steps in both allows for that. A handle holds its slot
 * until close.
 */
#include "vfs/VirtualFileSystem.h"

#include "vfs/DiskFile.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

namespace larkspin {
namespace {

// Names are handled in 256-byte buffers: 255 characters and the terminator.
constexpr size_t kMaxNameLength = 255;

// The normalised name first; on a file system that tells capitals apart the
// name as the caller wrote it gets a second chance.
FileStream openOnDisk(const std::string& normalised, std::string_view asWritten) {
  if (FileStream file = openRegularFile(normalised)) return file;
  if (asWritten.size() > kMaxNameLength || asWritten == normalised) return nullptr;
  return openRegularFile(std::string(asWritten));
}

// The stream's size, leaving it at its start; nothing for a file whose size
// does not fit the layer's 32-bit sizes.
std::optional<int32_t> streamSize(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return std::nullopt;
  const long end = std::ftell(file);
  // The rewind is needed because reads on a disk slot go on from wherever the stream stands.
  if (end < 0 || end > INT32_MAX || std::fseek(file, 0, SEEK_SET) != 0) return std::nullopt;
  return static_cast<int32_t>(end);
}

// Sets a flag for as long as it lives.
class ScopedFlag {
 public:
  explicit ScopedFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~ScopedFlag() { flag_ = false; }
  ScopedFlag(const ScopedFlag&) = delete;
  ScopedFlag& operator=(const ScopedFlag&) = delete;

 private:
  bool& flag_;
};

}  // namespace

VirtualFileSystem::~VirtualFileSystem() = default;

// Keeps only a pointer, so the format must outlive its use here. Of two formats with the same
// extension, the one registered first is taken.
bool VirtualFileSystem::registerFormat(ArchiveFormat& format) {
  if (formatCount_ >= kMaxFormats) return false;
  formats_[static_cast<size_t>(formatCount_++)] = &format;
  return true;
}

bool VirtualFileSystem::mountByExtension(std::string_view path, std::span<const std::byte> data) {
  if (archiveCount_ >= kMaxArchives || path.size() > kMaxNameLength) return false;
  if (data.size() > static_cast<size_t>(INT32_MAX)) return false;
  const std::string normalised = normalizedPath(path);
  const std::string_view extension = extensionOf(normalised);
  for (int index = 0; index < formatCount_; ++index) {
    ArchiveFormat& format = *formats_[static_cast<size_t>(index)];
    // An exact match is enough, as the path was lowered first: "DATA.PAK" gives "pak".
    if (format.extension != extension) continue;
    MountedArchive& archive = archives_[static_cast<size_t>(archiveCount_)];
    archive = MountedArchive{};
    archive.formatIndex = index;
    archive.path = normalised;
    archive.pathAsWritten = std::string(path);
    // The caller's bytes are borrowed, not copied. They must stay in place until unmountAll, since
    // reading an entry goes back to them.
    archive.data = data.empty() ? nullptr : data.data();
    archive.dataSize = static_cast<int32_t>(data.size());
    // The record is filled in before this call because the format opens the archive from it. The
    // count goes up only afterwards, so lookups made during the mount do not see a half-built
    // directory.
    const bool mounted = format.mount(*this, archive);
    // The record stays even when the mount failed: its directory is empty.
    ++archiveCount_;
    return mounted;
  }
  return false;
}

void VirtualFileSystem::unmountAll() {
  for (int index = 0; index < archiveCount_; ++index) {
    MountedArchive& archive = archives_[static_cast<size_t>(index)];
    // Must come before the record is cleared, which would lose the format index and the directory.
    // Entries already open stay readable, as their slots own their bytes.
    formats_[static_cast<size_t>(archive.formatIndex)]->unmount(archive);
    archive = MountedArchive{};
  }
  archiveCount_ = 0;
}

uint32_t VirtualFileSystem::locate(std::string_view name, uint32_t flags, EntryLocation* location) const {
  if (name.size() > kMaxNameLength) return 0;
  const std::string normalised = normalizedPath(name);
  if (flags & FoundInArchive) {
    for (int index = 0; index < archiveCount_; ++index) {
      // An archive holding an entry named like itself would otherwise answer its own reopening,
      // and the read would go round without end.
      if (beingRead_[static_cast<size_t>(index)]) continue;
      const MountedArchive& archive = archives_[static_cast<size_t>(index)];
      const int32_t entry = formats_[static_cast<size_t>(archive.formatIndex)]->findEntry(archive, normalised);
      if (entry == 0) continue;
      if (location) *location = EntryLocation{entry, archive.formatIndex, index};
      return FoundInArchive;
    }
  }
  // The stream is opened only as a test and closes again at once, so a hit means a regular file
  // that could be opened.
  if ((flags & FoundOnDisk) && openOnDisk(normalised, name)) return FoundOnDisk;
  return 0;
}

int VirtualFileSystem::open(std::string_view name) {
  if (name.size() > kMaxNameLength) return 0;
  const int slotIndex = lowestFreeSlot();
  if (slotIndex < 0) return 0;
  const std::string normalised = normalizedPath(name);

  EntryLocation where;
  if (locate(normalised, FoundInArchive, &where) == FoundInArchive) {
    const MountedArchive& archive = archives_[static_cast<size_t>(where.archiveIndex)];
    // The format may borrow this very slot for its own short-lived handle on
    // the archive, so the slot is claimed only once readEntry has returned.
    std::optional<EntryData> entry;
    {
      const ScopedFlag reading(beingRead_[static_cast<size_t>(where.archiveIndex)]);
      entry = formats_[static_cast<size_t>(where.formatIndex)]->readEntry(*this, archive, where.entry);
    }
    if (entry) {
      // Relies on the format having closed its handle: one left open would sit in this same slot
      // and be wiped by the reset.
      FileSlot& slot = slots_[static_cast<size_t>(slotIndex)];
      slot.reset();
      slot.ownsBuffer = true;
      slot.ownedBuffer = std::move(entry->bytes);
      // Taken after the move, so that it points into the buffer the slot now owns.
      slot.memory = slot.ownedBuffer.data();
      slot.isMemory = true;
      slot.inUse = true;
      slot.name = normalised;
      // The reported size may be smaller than the buffer, but must not exceed it, or reads would
      // run past the end.
      slot.size = std::min<int32_t>(entry->size, static_cast<int32_t>(slot.ownedBuffer.size()));
      return slotIndex + 1;
    }
  }

  FileStream file = openOnDisk(normalised, name);
  if (!file) return 0;
  const std::optional<int32_t> fileSize = streamSize(file.get());
  // No slot has been claimed yet; returning here closes the stream and leaves the slot free.
  if (!fileSize) return 0;
  FileSlot& slot = slots_[static_cast<size_t>(slotIndex)];
  slot.reset();
  slot.file = std::move(file);
  slot.inUse = true;
  slot.name = normalised;
  slot.size = *fileSize;
  return slotIndex + 1;
}

// The block is borrowed and must outlive the handle.
int VirtualFileSystem::openMemory(std::span<const std::byte> data) {
  const int slotIndex = lowestFreeSlot();
  if (slotIndex < 0 || data.size() > static_cast<size_t>(INT32_MAX)) return 0;
  FileSlot& slot = slots_[static_cast<size_t>(slotIndex)];
  slot.reset();
  slot.memory = data.data();
  slot.isMemory = true;
  slot.inUse = true;
  slot.name = "..memoryLocation";
  slot.size = static_cast<int32_t>(data.size());
  return slotIndex + 1;
}

// An unknown or already closed handle is ignored. The number can be given out again by the next
// open, so a caller must drop it after closing.
void VirtualFileSystem::close(int handle) {
  if (FileSlot* slot = slotFor(handle)) slot->reset();
}

int32_t VirtualFileSystem::read(int handle, void* destination, int32_t count) {
  FileSlot* slot = slotFor(handle);
  if (!slot || count <= 0 || !destination) return 0;
  if (!slot->isMemory) {
    const size_t got = std::fread(destination, 1, static_cast<size_t>(count), slot->file.get());
    slot->position += static_cast<int32_t>(got);
    return static_cast<int32_t>(got);
  }
  // A seek may have gone past the end, which makes left negative and the read empty. With size 10
  // and position 8, asking for 5 bytes copies 2.
  const int64_t left = static_cast<int64_t>(slot->size) - slot->position;
  const int32_t taken = left <= 0 ? 0 : static_cast<int32_t>(std::min<int64_t>(count, left));
  if (taken > 0) std::memcpy(destination, slot->memory + slot->position, static_cast<size_t>(taken));
  slot->position += taken;
  return taken;
}

int32_t VirtualFileSystem::size(int handle) const {
  const FileSlot* slot = slotFor(handle);
  return slot ? slot->size : 0;
}

// Returns the position before the move. A negative target moves nothing, so it serves to ask for
// the current position; an invalid handle also gives 0.
int32_t VirtualFileSystem::seek(int handle, int32_t position) {
  FileSlot* slot = slotFor(handle);
  if (!slot) return 0;
  const int32_t before = slot->position;
  if (position >= 0) {
    slot->position = position;
    if (!slot->isMemory) std::fseek(slot->file.get(), position, SEEK_SET);
  }
  return before;
}

std::optional<std::vector<std::byte>> VirtualFileSystem::readWholeFile(std::string_view name) {
  const int handle = open(name);
  if (handle == 0) return std::nullopt;
  std::vector<std::byte> bytes(static_cast<size_t>(size(handle)));
  const int32_t got = read(handle, bytes.data(), static_cast<int32_t>(bytes.size()));
  // Closed before the check, so the slot is released on failure too. An empty file passes the
  // check with 0 bytes and gives an empty vector, not nullopt.
  close(handle);
  if (got != static_cast<int32_t>(bytes.size())) return std::nullopt;
  return bytes;
}

FileSlot* VirtualFileSystem::slotFor(int handle) {
  // as_const selects the const overload; without it this function would call itself.
  return const_cast<FileSlot*>(std::as_const(*this).slotFor(handle));
}

const FileSlot* VirtualFileSystem::slotFor(int handle) const {
  if (handle < 1 || handle > kFileSlotCount) return nullptr;
  const FileSlot& slot = slots_[static_cast<size_t>(handle - 1)];
  // A free slot counts as no file, which makes closed handles behave like unknown ones.
  return slot.inUse ? &slot : nullptr;
}

int VirtualFileSystem::lowestFreeSlot() const {
  for (int index = 0; index < kFileSlotCount; ++index)
    if (!slots_[static_cast<size_t>(index)].inUse) return index;
  return -1;
}

}  // namespace larkspin
