/*
 * Renders stereo output block by block: each block is zeroed, the live channels are mixed into it,
 * and the master gain is applied in place. Working in blocks keeps a gain ramp short however long
 * the output span is. appliedGain_ carries the gain reached from one block, and one render call,
 * to the next.
 */
#include "engine/Mixer.h"

#include "engine/MasterGain.h"

#include <algorithm>

namespace larkspin::engine {

std::size_t Mixer::render(std::span<float> out, EndNotices& ends) noexcept {
  const std::size_t frames = out.size() / 2;
  std::size_t soundEnd = 0;
  for (std::size_t offset = 0; offset < frames; offset += kBlockFrames) {
    const std::span<float> block = out.subspan(offset * 2, std::min(kBlockFrames, frames - offset) * 2);
    std::fill(block.begin(), block.end(), 0.0f);
    table_.forEachLive([&](ChannelHandle h, Channel& channel) {
      const Channel::Mixed mixed = channel.mixInto(block);
      if (mixed.frames > 0) soundEnd = std::max(soundEnd, offset + mixed.frames);
      if (mixed.endNotice) ends.add(h);
    });
    applyMasterGain(block);
  }
  return soundEnd;
}

void Mixer::applyMasterGain(std::span<float> block) noexcept {
  const float target = masterGain(masterVolume());
  const std::size_t frames = block.size() / 2;
  if (target == appliedGain_) {
    if (target != 1.0f)
      for (float& sample : block) sample *= target;
    return;
  }
  // render never passes an empty block, so frames is at least 1. Going from 1.0 to 0.125 over 4
  // frames gives 0.78125, 0.5625, 0.34375, 0.125.
  const float step = (target - appliedGain_) / static_cast<float>(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    const float gain = i + 1 == frames ? target : appliedGain_ + step * static_cast<float>(i + 1);
    block[2 * i] *= gain;
    block[2 * i + 1] *= gain;
  }
  appliedGain_ = target;
}

}  // namespace larkspin::engine
