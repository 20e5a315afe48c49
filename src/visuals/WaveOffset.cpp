#include "visuals/WaveOffset.h"

#include <cmath>

namespace larkspin {
namespace {

// A single-precision constant, widened for double arithmetic.
constexpr double f(float value) { return static_cast<double>(value); }

// 5 - 10 |sin(angle)|: arcs that touch 5 where the sine is 0 and reach -5.
double arcs(double angle) { return 5.0 - 10.0 * std::fabs(std::sin(angle)); }

}  // namespace

double waveOffset(int32_t waveStyle, int32_t x, int32_t waveClock) {
  const double px = x;
  const double t = waveClock;
  switch (waveStyle) {
    case 1:
      return arcs(f(0.04f) * px + f(0.07f) * t);
    case 2:
      return 5.0 * std::sin(f(0.1f) * t);
    case 3:
      return arcs(f(0.02f) * px - f(0.07f) * t);
    case 4:
      return 5.0 * std::sin(f(0.06f) * (px - t));
    case 5:
      return arcs(f(0.12f) * (px + t));
    case 6:
      return arcs(f(0.05f) * px + f(0.1f) * t);
    case 7:
      return 5.0 * std::cos(f(-0.19f) * px - f(0.08f) * t) * std::sin(f(0.1f) * t + f(0.05f) * px);
    default:
      return 0.0;
  }
}

}  // namespace larkspin
