/*
 * Fades a premultiplied picture, handling the two end opacities without any per-pixel arithmetic.
 */
#include "platform/Opacity.h"

#include <algorithm>

namespace larkspin {

void scaleByOpacity(std::span<const uint32_t> source, std::span<uint32_t> destination, uint8_t opacity) {
  const size_t count = std::min(source.size(), destination.size());
  if (opacity == 255) {
    std::copy_n(source.begin(), count, destination.begin());
    return;
  }
  if (opacity == 0) {
    std::fill_n(destination.begin(), count, 0u);
    return;
  }
  // At opacity 128 a byte of 200 gives t = 25728 and becomes 100.
  for (size_t i = 0; i < count; ++i) destination[i] = scalePixel(source[i], opacity);
}

}  // namespace larkspin
