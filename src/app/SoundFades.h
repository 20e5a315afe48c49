// The volume slides that go with playback and the scenes (AudioEngine
// units: volume 0..100, times in milliseconds).
#pragma once

#include <cstdint>

namespace larkspin {

inline constexpr int32_t kFullVolume = 100;
// Every started track fades in from silence to full volume.
inline constexpr uint32_t kFadeInMs = 500;
// A seek key dips the volume while it is held; its release lifts it again.
inline constexpr int32_t kSeekDipVolume = 1;
inline constexpr uint32_t kSeekDipMs = 200;
// The pan target of these slides: -1, one step left of centre (inaudible;
// not the "keep pan" value, which only the closing fade passes).
inline constexpr int32_t kSlidePan = -1;
// The master volume moves in steps of this much: a volume key, an arrow
// key, a notch of the wheel.
inline constexpr int32_t kVolumeStep = 10;
// A player that ends without the closing scene (no compositor, a quit)
// fades its sound out over this long rather than cutting it off.
inline constexpr uint32_t kQuickFadeOutMs = 150;

}  // namespace larkspin
