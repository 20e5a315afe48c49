// The skin archive as the program's own resource: type "PAKFILE", id 105.
// Resources stay mapped for the life of the process, so the span does too.
#include "platform/EmbeddedArchive.h"

#include <windows.h>

namespace larkspin {

namespace {
constexpr WORD kArchiveResource = 105;
constexpr const char* kArchiveResourceType = "PAKFILE";
}  // namespace

std::span<const std::byte> embeddedArchive() {
  HMODULE self = GetModuleHandleA(nullptr);
  HRSRC found = FindResourceA(self, MAKEINTRESOURCEA(kArchiveResource), kArchiveResourceType);
  if (found == nullptr) return {};
  HGLOBAL loaded = LoadResource(self, found);
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  const DWORD size = SizeofResource(self, found);
  if (bytes == nullptr || size == 0) return {};
  return {static_cast<const std::byte*>(bytes), size};
}

}  // namespace larkspin
