/*
 * Settles which title and web address the player shows and shortens them for the tray.
 * readDiskIdentity starts from the built-in pair and replaces each half on its own, where
 * parseDiskIni found a setting that isDiskTitle or isWebAddress accepts. trayTipText later joins
 * the two halves and cuts the result by bytes.
 */
#include "app/WebAddress.h"

#include "app/DiskIni.h"
#include "vfs/VirtualFileSystem.h"

#include <algorithm>

#ifndef LARKSPIN_WEB_HOST
#error "LARKSPIN_WEB_HOST must be defined by the build"
#endif

namespace larkspin {

namespace {

// Well-formed UTF-8 with no C0 or C1 control character and no DEL.
[[nodiscard]] bool isPrintableUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x20 || lead == 0x7F) return false;
    if (lead < 0x80) {
      ++i;
      continue;
    }
    const size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
    if (length == 0 || i + length > text.size()) return false;
    // The shift leaves the lead byte's payload bits: for length 3 the mask is 0x0F, so E2 82 AC
    // starts as 2, grows to 0x82 and ends as 0x20AC.
    uint32_t code = lead & (0x7Fu >> length);
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3Fu);
    }
    // Two-byte forms need no overlong test, as the leads C0 and C1 already got length 0 above.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || (code >= 0x80 && code < 0xA0)) {
      return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

std::string webAddress() { return std::string(LARKSPIN_WEB_HOST) + std::string(kWebPath); }

DiskIdentity builtInIdentity() { return {std::string(kWindowTitle), webAddress()}; }

bool isDiskTitle(std::string_view title) {
  // The empty test comes first because front() and back() are undefined on an empty view.
  return !title.empty() && title.size() <= kMaxDiskTitleBytes && title.front() != ' ' && title.back() != ' ' &&
         isPrintableUtf8(title);
}

bool isWebAddress(std::string_view address) {
  const bool scheme = address.starts_with("http://") || address.starts_with("https://");
  // 7 also stands in when neither scheme matched, which does no harm as scheme is then false.
  const size_t schemeLength = address.starts_with("https://") ? 8 : 7;
  // Bytes from 0x80 up fail whether char is signed (below the blank) or unsigned (above 0x7F).
  return scheme && address.size() > schemeLength && address.size() <= kMaxWebAddressBytes &&
         std::all_of(address.begin(), address.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

DiskIdentity readDiskIdentity(VirtualFileSystem& files) {
  DiskIdentity identity = builtInIdentity();
  if (files.locate(kDiskIniPath, FoundInArchive) == 0) return identity;
  const std::optional<std::vector<std::byte>> bytes = files.readWholeFile(kDiskIniPath);
  if (!bytes) return identity;
  const DiskIni ini = parseDiskIni({reinterpret_cast<const char*>(bytes->data()), bytes->size()});
  if (const IniSetting* title = ini.find("title"); title != nullptr && isDiskTitle(title->value)) {
    identity.title = title->value;
  }
  if (const IniSetting* web = ini.find("web"); web != nullptr && isWebAddress(web->value)) {
    identity.webAddress = web->value;
  }
  return identity;
}

std::string trayTipText(const DiskIdentity& identity) {
  // An accepted disk title has at most 100 bytes, so a cut then falls in the address.
  std::string tip = identity.title + '\n' + identity.webAddress;
  if (tip.size() < kTrayTipBytes) return tip;
  // tip[cut] is the first byte left out: while it continues a character,
  // that character began inside the kept part and goes too.
  size_t cut = kTrayTipBytes - 1;
  while (cut > 0 && (static_cast<unsigned char>(tip[cut]) & 0xC0) == 0x80) --cut;
  // If a three-byte character fills bytes 125 to 127, cut has gone from 127 back to 125 and the
  // whole character is dropped.
  tip.resize(cut);
  return tip;
}

}  // namespace larkspin
