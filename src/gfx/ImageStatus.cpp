/*
 * Maps an image status to a fixed phrase for messages.
 */
#include "gfx/ImageStatus.h"

namespace larkspin {

std::string_view describe(ImageStatus status) {
  switch (status) {
    case ImageStatus::Loaded: return "loaded";
    case ImageStatus::Unreadable: return "the file cannot be read";
    case ImageStatus::TooShort: return "the file is shorter than its header promises";
    // The number is written out here, so it has to change together with kMaxImageSide.
    case ImageStatus::BadSize: return "the width or height is 0 or above 8192";
  }
  return "unknown image status";
}

}  // namespace larkspin
