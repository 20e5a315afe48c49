// The four glow channels of the reactive cover: each fires on a rising beat
// of its band and fades out over 13 frames.
//
// Threads and lifetime: the frame update owns one instance for the whole run
// and calls updateGlow once per drawn frame, on the user-interface thread,
// right after SpectrumBands::analyseSpectrum.
#pragma once

#include "visuals/SpectrumBands.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace larkspin {

inline constexpr size_t kGlowChannelCount = 4;

// The band each channel follows, and the data-map bit that adds its colour.
inline constexpr std::array<int32_t, kGlowChannelCount> kGlowBand = {5, 7, 4, 3};
inline constexpr std::array<uint32_t, kGlowChannelCount> kGlowBit = {0x800u, 0x1000u, 0x2000u, 0x4000u};

class GlowChannels {
 public:
  GlowChannels() = default;
  GlowChannels(const GlowChannels&) = delete;
  GlowChannels& operator=(const GlowChannels&) = delete;

  // Triggers each channel whose band value stands above 95% of the way from
  // its lower to its upper envelope; a rising edge restarts the glow at 255.
  // This frame's colour comes from the level before this frame's decay of 20.
  void updateGlow(const SpectrumBands& bands);

  // 0..255, read after this frame's decay (the keyboard lights use it).
  [[nodiscard]] const std::array<float, kGlowChannelCount>& glowLevel() const { return glowLevel_; }
  // This frame's trigger of each channel, 0 or 255.
  [[nodiscard]] const std::array<int32_t, kGlowChannelCount>& glowTrigger() const { return glowTrigger_; }
  // The pixel each channel adds this frame: blue g >> 1, green g >> 3, red
  // and alpha 0.
  [[nodiscard]] const std::array<uint32_t, kGlowChannelCount>& glowColour() const { return glowColour_; }

 private:
  std::array<float, kGlowChannelCount> glowLevel_{};
  std::array<int32_t, kGlowChannelCount> glowTrigger_{};
  std::array<uint32_t, kGlowChannelCount> glowColour_{};
};

}  // namespace larkspin
