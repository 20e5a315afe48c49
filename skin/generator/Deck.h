// The control deck in front of the record: a dark brushed plate with the
// ticker's glass, the slider grooves' surroundings, the beat lamps and the
// window-button plate on the record's edge.
#pragma once

#include "Layout.h"
#include "Typeface.h"

#include <cairo.h>

#include <array>

namespace larkspin::skin {

void deckPath(cairo_t* context);
void drawDeck(cairo_t* context, const Fonts& fonts);
// The bare plate, for the closing scene.
void drawDeckPlate(cairo_t* context);
void drawWindowPlate(cairo_t* context);
void drawBeatLamps(cairo_t* context, const std::array<Point, 4>& lamps);

}  // namespace larkspin::skin
