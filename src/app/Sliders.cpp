// The position and volume knobs. The position knob follows the playing
// position, or the pointer while its strip is held (the release seeks); the
// volume knob shows the master volume and sets it while its strip is held.
#include "app/PlayerApp.h"

#include "gfx/Blit.h"

#include <algorithm>

namespace larkspin {

namespace {

constexpr int32_t kPositionLeft = 65;
constexpr int32_t kPositionTravel = 75;
constexpr int32_t kPositionRight = kPositionLeft + kPositionTravel;
constexpr int32_t kPositionTop = 169;
constexpr int32_t kVolumeLeft = 130;
constexpr int32_t kVolumeRight = 180;
constexpr int32_t kVolumeTop = 129;
constexpr uint32_t kMaxVolume = 100;
// The pointer holds a knob this far from its left edge.
constexpr int32_t kGrabOffset = 8;
constexpr int32_t kKnobAlpha = 255;
constexpr uint64_t kOrderBits = 0xFFFFu;

}  // namespace

void PlayerApp::drawPositionKnob(ClientPoint pointer) {
  float fraction = 0.0f;
  if (!playlist.empty()) {
    const Track& track = playlist[currentTrack];
    uint64_t position = audio_.position(channel);
    if (track.isStream == 0) position &= kOrderBits;
    fraction = static_cast<float>(position) / static_cast<float>(track.length);
    // A length of 0 gives infinity or NaN: they clamp to 1 and 0.
    if (fraction > 1.0f) fraction = 1.0f;
    if (!(fraction >= 0.0f)) fraction = 0.0f;
  }
  int32_t x = kPositionLeft + static_cast<int32_t>(static_cast<float>(kPositionTravel) * fraction);
  if (canvas->capturing() && canvas->capturedButtonId() == static_cast<int32_t>(PlayerCommand::PositionSlider)) {
    x = std::clamp(pointer.x - kGrabOffset, kPositionLeft, kPositionRight);
  }
  blendImage(*sliderImage, x, kPositionTop, 0, sliderImage->height(), kKnobAlpha);
}

void PlayerApp::drawVolumeKnob(ClientPoint pointer) {
  // An error value reads as above 100 and shows the knob at the right end.
  const uint32_t volume = std::min(audio_.volume(), kMaxVolume);
  int32_t x = kVolumeLeft + static_cast<int32_t>((volume + 1) / 2);
  if (canvas->capturing() && canvas->capturedButtonId() == static_cast<int32_t>(PlayerCommand::VolumeSlider)) {
    x = std::clamp(pointer.x - kGrabOffset, kVolumeLeft, kVolumeRight);
    (void)audio_.setVolume(static_cast<uint32_t>((x - kVolumeLeft) * 2));
  }
  blendImage(*volumeImage, x, kVolumeTop, 0, volumeImage->height(), kKnobAlpha);
}

void PlayerApp::blendImage(const Surface& image, int32_t x, int32_t y, int32_t sourceY, int32_t rows,
                           int32_t alpha) {
  Surface& backBuffer = canvas->backBuffer();
  BlitRequest request = blitRequest(backBuffer, image);
  request.alpha = alpha;
  request.destinationX = x;
  request.destinationY = y;
  request.sourceY = sourceY;
  request.width = image.width();
  request.height = rows;
  // Drawn with the frame's other overlays, once it is known what changed.
  overlays_.push_back(request);
}

}  // namespace larkspin
