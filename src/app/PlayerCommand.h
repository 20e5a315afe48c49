// The player's commands. Their numbers are also the ids of the skin buttons,
// so a released button runs the command of the same number.
#pragma once

#include <cstdint>

namespace larkspin {

enum class PlayerCommand : int32_t {
  Play = 1,
  Stop = 2,
  Pause = 3,
  Next = 4,
  Previous = 5,
  Minimise = 6,
  Maximise = 7,  // shows the credits; the window's size never changes
  Close = 8,
  PositionSlider = 9,
  VolumeSlider = 10,
  WebPage = 11,
};

inline constexpr int32_t kFirstCommand = 1;
inline constexpr int32_t kLastCommand = 11;

}  // namespace larkspin
