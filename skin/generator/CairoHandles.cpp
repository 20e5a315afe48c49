/*
 * Makes cairo surfaces and contexts in owning handles and turns a cairo error status into an
 * exception, so a returned handle holds a usable object.
 */
#include "CairoHandles.h"

#include <stdexcept>

namespace larkspin::skin {

namespace {

SurfacePtr checked(cairo_surface_t* surface) {
  // Owned before the check: cairo reports failure through an error object, not null, and the throw
  // must still release it.
  SurfacePtr owned(surface);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("cairo could not make a surface");
  }
  return owned;
}

}  // namespace

SurfacePtr makeSurface(int width, int height) {
  return checked(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
}

SurfacePtr makeMask(int width, int height) {
  return checked(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height));
}

ContextPtr makeContext(cairo_surface_t* surface) {
  ContextPtr context(cairo_create(surface));
  if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("cairo could not make a context");
  }
  return context;
}

}  // namespace larkspin::skin
