/*
 * Turns the bands' values and envelopes into four fading glow levels and the colours made from
 * them. Each update compares a channel's new trigger with the one kept from the frame before, so a
 * skipped frame can hide a rising edge.
 */
#include "visuals/GlowChannels.h"

namespace larkspin {
namespace {

constexpr double kUpperShare = static_cast<double>(0.95f);
constexpr double kLowerShare = static_cast<double>(0.05f);
constexpr int32_t kTriggerOn = 255;
constexpr float kGlowStart = 255.0f;
constexpr float kGlowDecay = 20.0f;

[[nodiscard]] int32_t triggerOf(const SpectrumBands& bands, int32_t band) {
  const auto b = static_cast<size_t>(band);
  const double point = kUpperShare * bands.upperEnvelope()[b] + kLowerShare * bands.lowerEnvelope()[b];
  return bands.bandValue()[b] > point ? kTriggerOn : 0;
}

[[nodiscard]] uint32_t colourOf(int32_t intensity) {
  const auto g = static_cast<uint32_t>(intensity);
  // Clearing the low three bits keeps green out of the blue byte: 255 gives 0x1F00 | 0x7F =
  // 0x1F7F.
  return ((g & ~7u) << 5) | (g >> 1);
}

}  // namespace

void GlowChannels::updateGlow(const SpectrumBands& bands) {
  std::array<int32_t, kGlowChannelCount> triggers{};
  for (size_t c = 0; c < kGlowChannelCount; ++c) triggers[c] = triggerOf(bands, kGlowBand[c]);
  for (size_t c = 0; c < kGlowChannelCount; ++c) {
    float& level = glowLevel_[c];
    if (glowTrigger_[c] == 0 && triggers[c] == kTriggerOn) level = kGlowStart;
    glowTrigger_[c] = triggers[c];
    const auto g = static_cast<int32_t>(level);
    level -= kGlowDecay;
    // Twelve steps take 255 to 15; the thirteenth would give -5.
    if (level < 0.0f) level = 0.0f;
    glowColour_[c] = colourOf(g);
  }
}

}  // namespace larkspin
