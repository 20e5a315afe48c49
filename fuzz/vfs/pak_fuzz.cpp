// Mounts the input as a PAK archive from memory and reads every entry, by
// name and through short and long reads and seeks.
#include "vfs/PakFormat.h"
#include "vfs/VirtualFileSystem.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace larkspin;
  PakFormat pak([](std::string_view, std::string_view) {});
  VirtualFileSystem files;
  files.registerFormat(pak);
  const std::span<const std::byte> image(reinterpret_cast<const std::byte*>(data), size);
  // The same bytes are mounted twice, the second time under a name with a folder and two dots, so
  // both shapes of name go through the mount.
  files.mountByExtension("data.pak", image);
  files.mountByExtension("nested/a.b.pak", image);
  const MountedArchive& archive = files.archive(0);
  const auto* directory = dynamic_cast<const PakDirectoryEntries*>(archive.entries.get());
  // Without a PAK directory there are no entry names to open, so the run ends here.
  if (!directory) return 0;
  std::vector<std::byte> buffer(4096);
  for (const PakEntry& entry : directory->entries) {
    const int handle = files.open(entry.name);
    if (handle == 0) continue;
    const int32_t length = files.size(handle);
    files.read(handle, buffer.data(), static_cast<int32_t>(buffer.size()));
    // A short read from the middle, then one from 100 bytes past the end: a 10-byte entry is
    // sought to 5, then to 110.
    files.seek(handle, length / 2);
    files.read(handle, buffer.data(), 7);
    files.seek(handle, length + 100);
    files.read(handle, buffer.data(), 7);
    files.close(handle);
  }
  files.unmountAll();
  return 0;
}
