// The outcome of decoding a skin image, and the one place that turns it into
// words.
#pragma once

#include <cstdint>
#include <string_view>

namespace larkspin {

// Largest width or height, in pixels, that a decoded image or a back buffer
// may have. The skin's largest picture is 512 pixels wide and 1150 rows tall;
// the cap keeps a damaged header from asking for gigabytes.
inline constexpr int32_t kMaxImageSide = 8192;

enum class ImageStatus {
  Loaded,
  Unreadable,   // the file could not be opened or read whole
  TooShort,     // fewer bytes than the header and the pixels it promises
  BadSize,      // a width or height of 0 or above kMaxImageSide
};

[[nodiscard]] std::string_view describe(ImageStatus status);

}  // namespace larkspin
