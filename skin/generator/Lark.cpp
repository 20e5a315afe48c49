#include "Lark.h"

#include "CairoHandles.h"

#include <cmath>

namespace larkspin::skin {

namespace {

// A raised wing: a curved leading edge out to the tip, then a trailing edge
// of three feather scallops back to the body.
void wing(cairo_t* context, double rootX, double tipX, double tipY) {
  cairo_move_to(context, rootX + 6, -3);
  cairo_curve_to(context, rootX + 9, tipY * 0.45, tipX + 14, tipY * 0.95, tipX, tipY);
  const double backX = rootX - 8;
  for (int i = 1; i <= 3; ++i) {
    const double t = i / 3.0;
    const double x = tipX + (backX - tipX) * t;
    const double y = tipY + (-2 - tipY) * t;
    cairo_curve_to(context, x - 7 * (1 - t), y - 6 * (1 - t) - 2, x - 3, y - 1, x, y);
  }
  cairo_close_path(context);
}

}  // namespace

void larkPath(cairo_t* context, double cx, double cy, double scale, double angle) {
  SavedState state(context);
  cairo_translate(context, cx, cy);
  cairo_rotate(context, angle);
  cairo_scale(context, scale, scale);
  cairo_set_fill_rule(context, CAIRO_FILL_RULE_WINDING);
  // Body: a teardrop from the head to the tail.
  cairo_move_to(context, 27, -2);                       // beak tip
  cairo_line_to(context, 21, -4.5);
  cairo_curve_to(context, 18, -8, 12, -7, 10, -4);      // crown
  cairo_curve_to(context, 0, -4, -12, -2, -20, 0);      // back
  cairo_line_to(context, -31, -3);                      // tail, upper feather
  cairo_line_to(context, -27, 2.5);
  cairo_line_to(context, -31, 8);                       // tail, lower feather
  cairo_line_to(context, -19, 4);
  cairo_curve_to(context, -8, 8, 8, 7, 15, 3);          // belly and breast
  cairo_curve_to(context, 18, 1.5, 20, 0, 21, -0.5);
  cairo_close_path(context);
  wing(context, -2, -26, -30);                          // far wing, behind
  wing(context, 2, -12, -38);                           // near wing
}

}  // namespace larkspin::skin
