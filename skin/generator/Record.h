// The record: black vinyl whose eight tracks light up in their band colours.
#pragma once

#include "Layout.h"

#include <cairo.h>

namespace larkspin::skin {

// Inner and outer radius of the track of band 1..8.
double trackInner(int band);
double trackOuter(int band);

void drawRecord(cairo_t* context, Look look);

}  // namespace larkspin::skin
