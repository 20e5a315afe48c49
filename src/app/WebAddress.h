// The disk's title and the web page the player names: the link button
// opens the address, the tray icon's tip shows both, and the title names
// the window. A disk made by larkspin-kit carries its own in the skin
// archive (data/disk.ini); otherwise the player's own apply: the title
// "Larkspin[one]" and the project's page, whose host is chosen when the
// player is built (LARKSPIN_WEB_HOST) and whose path is fixed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace larkspin {

class VirtualFileSystem;

inline constexpr std::string_view kWindowTitle = "Larkspin[one]";
inline constexpr std::string_view kWindowClassName = "XPlayerByMorvenhal(MVH)";
inline constexpr std::string_view kWebPath = "/larkspin";
inline constexpr std::string_view kDiskIniPath = "data/disk.ini";

// The tip field of the notification icon's record holds 128 characters
// with the terminating zero (UTF-16 units on Windows: 127 bytes of UTF-8
// never need more).
inline constexpr size_t kTrayTipBytes = 128;
// The longest title and web address a disk may carry, in bytes.
inline constexpr size_t kMaxDiskTitleBytes = 100;
inline constexpr size_t kMaxWebAddressBytes = 1000;

struct DiskIdentity {
  std::string title;
  std::string webAddress;
};

// The player's own host followed by kWebPath.
[[nodiscard]] std::string webAddress();

// kWindowTitle and webAddress().
[[nodiscard]] DiskIdentity builtInIdentity();

// A title a disk may carry: 1 to kMaxDiskTitleBytes bytes of well-formed
// UTF-8 without control characters, not starting or ending with a blank.
[[nodiscard]] bool isDiskTitle(std::string_view title);

// A web address a disk may carry: "http://" or "https://" and more, up to
// kMaxWebAddressBytes bytes, printable ASCII without blanks (so that no
// opener can take it for anything else).
[[nodiscard]] bool isWebAddress(std::string_view address);

// The title and address of data/disk.ini in the mounted archives (never a
// file on disk); each one that is missing or not acceptable stays the
// built-in one.
[[nodiscard]] DiskIdentity readDiskIdentity(VirtualFileSystem& files);

// The title, a line feed and the address, cut to what fits the tip field
// with its terminator (kTrayTipBytes - 1 bytes), never inside a UTF-8
// character.
[[nodiscard]] std::string trayTipText(const DiskIdentity& identity);

}  // namespace larkspin
