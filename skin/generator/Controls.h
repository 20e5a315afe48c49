// The skin buttons and the slider knobs, drawn in window coordinates so that
// the same drawing gives the resting look inside the cover and, shifted, the
// lit and pressed pictures of each button image.
#pragma once

#include "Layout.h"
#include "Typeface.h"

#include <cairo.h>

namespace larkspin::skin {

void drawControl(cairo_t* context, const Fonts& fonts, Control control, Look look);
// A knob with its top-left corner at (x, y).
void drawKnob(cairo_t* context, double x, double y, bool volume);

}  // namespace larkspin::skin
