// Larkspur spikes: tall stems of small five-petalled florets. On the sleeve
// each spike belongs to one band and lights from its foot to its tip as the
// band grows louder.
#pragma once

#include "Layout.h"

#include <cairo.h>

#include <vector>

namespace larkspin::skin {

struct Floret {
  double x = 0;
  double y = 0;
  double r = 0;
  double turn = 0;
};

struct Spike {
  int band = 1;
  Point foot;
  Point tip;
  double sway = 0;
  std::vector<Floret> florets;
};

// Eight spikes (bands 1..8, left to right) standing on a ground line.
std::vector<Spike> makeSpikes(double left, double spacing, double ground, const std::vector<double>& heights);

// How far a floret region reaches around a floret: the lit bloom ends here.
double bloomRadius(const Floret& floret);

void drawSpike(cairo_t* context, const Spike& spike, Look look);

}  // namespace larkspin::skin
