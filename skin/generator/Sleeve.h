// The record's sleeve, which carries the release's cover art: larkspur in a
// meadow under a night sky with a low moon.
#pragma once

#include "Larkspur.h"
#include "Layout.h"
#include "Typeface.h"

#include <cairo.h>

#include <vector>

namespace larkspin::skin {

struct Night {
  Circle moon;
  std::vector<Circle> stars;
  std::vector<Spike> spikes;
};

// The front's stars and spikes, shared by the pictures and the data map.
Night frontNight();
// The back (closing scene): spikes grow from the credits panel's top edge.
Night backNight();

void sleevePath(cairo_t* context);
void drawSleeveFront(cairo_t* context, const Fonts& fonts, const Night& night, Look look);
void drawSleeveBack(cairo_t* context, const Night& night, Look look);

}  // namespace larkspin::skin
