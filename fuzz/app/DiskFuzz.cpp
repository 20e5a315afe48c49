// What a disk's player reads of its own file and its carried archive: the
// trailer at the end of the program file and the disk.ini text, both from
// arbitrary bytes. The first 8 bytes are the program file's size for the
// trailer; the next 32 the trailer; all of them the disk.ini text. Checks
// what they promise: a place found lies inside the file just before the
// trailer, and the title and address taken fit what the player shows.
#include "app/DiskIni.h"
#include "app/WebAddress.h"
#include "platform/CarriedArchive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>

using namespace larkspin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto bytes = std::as_bytes(std::span(data, size));
  if (size >= 8 + kCarriedTrailerSize) {
    uint64_t fileSize = 0;
    std::memcpy(&fileSize, data, sizeof fileSize);
    const CarriedTrailer trailer = readCarriedTrailer(bytes.subspan(8, kCarriedTrailerSize), fileSize);
    if (trailer.status == CarriedStatus::Found &&
        (trailer.place.offset + trailer.place.size + kCarriedTrailerSize != fileSize || trailer.place.size < 20)) {
      std::abort();
    }
  }
  const DiskIni ini = parseDiskIni({reinterpret_cast<const char*>(data), size});
  for (const IniSetting& setting : ini.settings) {
    if (setting.key.empty() || setting.line <= 0) std::abort();
    DiskIdentity identity = builtInIdentity();
    if (isDiskTitle(setting.value)) identity.title = setting.value;
    if (isWebAddress(setting.value)) identity.webAddress = setting.value;
    if (trayTipText(identity).size() >= kTrayTipBytes) std::abort();
  }
  return 0;
}
