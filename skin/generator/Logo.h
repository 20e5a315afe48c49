// The intro logo: the record glowing in every band colour, a lark rising
// from it and the release's name, all inside the cover's silhouette.
#pragma once

#include "Image.h"
#include "Typeface.h"

namespace larkspin::skin {

Image makeLogo(const Fonts& fonts);

}  // namespace larkspin::skin
