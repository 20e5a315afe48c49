// The eight spectrum bands: the sound of each frame reduced to band levels on
// a 0..255 scale, with a ripple front and two slow envelopes per band.
//
// Layout: every per-band array has kBandSlots entries indexed by band number
// 1..8, the number the cover's data map stores. Entry 0 is unused and keeps
// its initial value for the whole run.
//
// Threads and lifetime: the frame update owns one instance for the whole run
// and calls it on the user-interface thread only; nothing is ever reset.
#pragma once

#include "audio/AudioEngine.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace larkspin {

inline constexpr int32_t kBandCount = 8;
inline constexpr size_t kBandSlots = kBandCount + 1;

// The bins of one band, inclusive; `first` is the previous band's `last` + 1.
struct BandRange {
  int32_t first = 0;
  int32_t last = 0;
};

// The band table from the edge rule: the edge of band k is 2^(1.25 k) in
// double precision, truncated, at most 1023 and above the previous edge.
// Entry 0 is unused. Bands 1..8 end at 2, 5, 13, 32, 76, 181, 430, 1023.
[[nodiscard]] std::array<BandRange, kBandSlots> bandTable();

class SpectrumBands {
 public:
  SpectrumBands() = default;
  SpectrumBands(const SpectrumBands&) = delete;
  SpectrumBands& operator=(const SpectrumBands&) = delete;

  // One frame: asks the engine for the spectrum of `channel` into a buffer on
  // the stack (kFftFailed, e.g. kNoChannel, counts as an all-zero spectrum,
  // so the levels decay) and runs analyse() on it.
  void analyseSpectrum(AudioEngine& engine, ChannelHandle channel);

  // One frame over given magnitudes, bin 0 first: band sums and levels, then
  // band values and ripple fronts, then envelopes, each over bands 1..8.
  void analyse(std::span<const float, kFftBins> fftBins);

  [[nodiscard]] const std::array<float, kBandSlots>& bandLevel() const { return bandLevel_; }
  [[nodiscard]] const std::array<int32_t, kBandSlots>& bandValue() const { return bandValue_; }
  [[nodiscard]] const std::array<int32_t, kBandSlots>& bandRipple() const { return bandRipple_; }
  [[nodiscard]] const std::array<float, kBandSlots>& upperEnvelope() const { return upperEnvelope_; }
  [[nodiscard]] const std::array<float, kBandSlots>& lowerEnvelope() const { return lowerEnvelope_; }

 private:
  void updateLevels(std::span<const float, kFftBins> fftBins);
  void updateValuesAndRipples();
  void updateEnvelopes();

  std::array<BandRange, kBandSlots> bands_ = bandTable();
  std::array<float, kBandSlots> bandLevel_{};
  std::array<int32_t, kBandSlots> bandValue_{};
  // A front above 255 lights nothing; while its band is silent it climbs by
  // 4 only until it has passed 255 and is then held (at 256..259), so it
  // cannot overflow. The first non-zero value drops it onto that value just
  // as an unbounded front would.
  std::array<int32_t, kBandSlots> bandRipple_ = {255, 255, 255, 255, 255, 255, 255, 255, 255};
  std::array<float, kBandSlots> upperEnvelope_{};
  std::array<float, kBandSlots> lowerEnvelope_{};
};

}  // namespace larkspin
