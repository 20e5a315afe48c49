// The two pointer shapes of the window: the standard arrow and the program's
// hand. The hand is a two-colour cursor made from the hand picture (black
// where the picture is dark, white where it is light, transparent where its
// alpha is below one half); when it cannot be made, the theme's hand is used.
#pragma once

#include "platform/Platform.h"
#include "platform/x11/XHandles.h"

namespace larkspin::x11 {

class Cursors {
 public:
  Cursors(Display* display, Window root);

  [[nodiscard]] Cursor get(PointerCursor shape) const {
    return shape == PointerCursor::Hand ? hand_.get() : arrow_.get();
  }

 private:
  CursorHandle arrow_;
  CursorHandle hand_;
};

}  // namespace larkspin::x11
