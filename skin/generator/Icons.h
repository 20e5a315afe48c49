// The program icon (48, 32 and 16 pixels) and the hand cursor (32 x 32, hot
// spot at 5, 2) for the platform layer.
#pragma once

#include "Image.h"

namespace larkspin::skin {

Image makeIcon(int size);
Image makeHandCursor();

}  // namespace larkspin::skin
