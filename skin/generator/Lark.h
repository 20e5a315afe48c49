// The release's emblem: a lark in flight, facing right, wings raised.
#pragma once

#include <cairo.h>

namespace larkspin::skin {

// Adds the bird's outline to the path; about 60 x 56 units at scale 1,
// centred on (cx, cy).
void larkPath(cairo_t* context, double cx, double cy, double scale, double angle);

}  // namespace larkspin::skin
