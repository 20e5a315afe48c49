// The project's web page, opened by the link button and named in the tray
// icon's tip. The host is chosen when the player is built
// (LARKSPIN_WEB_HOST); the path is fixed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace larkspin {

inline constexpr std::string_view kWindowTitle = "Larkspin[one]";
inline constexpr std::string_view kWindowClassName = "XPlayerByMorvenhal(MVH)";
inline constexpr std::string_view kWebPath = "/larkspin";

// The tip field holds 64 bytes with the terminating zero.
inline constexpr size_t kTrayTipBytes = 64;

// The host followed by kWebPath.
[[nodiscard]] std::string webAddress();

// The window title, a line feed and the address, cut to what fits the tip
// field with its terminator (kTrayTipBytes - 1 bytes).
[[nodiscard]] std::string trayTipText(std::string_view address);

}  // namespace larkspin
