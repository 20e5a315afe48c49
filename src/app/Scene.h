// The three scenes a run goes through; the frame update moves between them.
#pragma once

#include <cstdint>

namespace larkspin {

enum class Scene : int32_t {
  Prelogo = 0,    // the intro logo
  Cover = 1,      // the player: cover, buttons, sliders, ticker
  Postcover = 2,  // the closing cover with the scrolling credits
};

}  // namespace larkspin
