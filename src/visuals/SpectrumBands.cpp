/*
 * Sums the spectrum's bins into bands and derives a smoothed level, a whole-number value, a ripple
 * front and two envelopes for each. Levels are written first because the values and envelopes of
 * the same frame are computed from them. All of it carries over from frame to frame, so calling
 * analyse twice for one frame would decay and climb twice.
 */
#include "visuals/SpectrumBands.h"

#include <cmath>

namespace larkspin {
namespace {

constexpr int32_t kLastBin = static_cast<int32_t>(kFftBins) - 1;
// 255 x 1.1 with 1.1 in single precision: 280.50000608 in double.
constexpr double kLevelScale = 255.0 * static_cast<double>(1.1f);
constexpr double kMaxLevel = 255.0;
constexpr double kKeep = static_cast<double>(0.9f);
constexpr double kTake = static_cast<double>(0.1f);
constexpr double kEnvelopeKeep = static_cast<double>(0.97f);
constexpr double kEnvelopeTake = static_cast<double>(0.03f);
constexpr double kEnvelopeMinGap = 50.0;
constexpr float kEnvelopePush = 25.0f;
constexpr int32_t kRippleStep = 4;
constexpr int32_t kRippleLead = 10;
constexpr int32_t kRippleTop = 255;

}  // namespace

std::array<BandRange, kBandSlots> bandTable() {
  std::array<BandRange, kBandSlots> table{};
  int32_t edge = 0;
  for (int32_t k = 1; k <= kBandCount; ++k) {
    auto n = static_cast<int32_t>(std::pow(2.0, 1.25 * k));
    // Band 8 reaches 2^10 = 1024, one past the last bin, and is cut to 1023.
    if (n > kLastBin) n = kLastBin;
    if (n < edge) n = edge + 1;
    table[static_cast<size_t>(k)] = BandRange{edge + 1, n};
    edge = n;
  }
  return table;
}

void SpectrumBands::analyseSpectrum(AudioEngine& engine, ChannelHandle channel) {
  std::array<float, kFftBins> fftBins{};
  if (engine.fftData(channel, fftBins) == kFftFailed) fftBins.fill(0.0f);
  analyse(fftBins);
}

void SpectrumBands::analyse(std::span<const float, kFftBins> fftBins) {
  updateLevels(fftBins);
  updateValuesAndRipples();
  updateEnvelopes();
}

void SpectrumBands::updateLevels(std::span<const float, kFftBins> fftBins) {
  for (size_t k = 1; k < kBandSlots; ++k) {
    const BandRange band = bands_[k];
    const int32_t width = band.last - band.first + 1;
    double sum = 0.0;
    for (int32_t bin = band.first; bin <= band.last; ++bin) sum += fftBins[static_cast<size_t>(bin)];
    // The 10 keeps the divisor above 1 even for a one-bin band; band 8, 593 bins wide, divides by
    // about 2.78.
    double level = kLevelScale * std::sqrt(sum / std::log10(static_cast<double>(width + 10)));
    if (level > kMaxLevel) level = kMaxLevel;
    float& smoothed = bandLevel_[k];
    // A rise is taken at once, a fall is eased: after 200, silence gives about 180, then 162.
    if (level > smoothed) {
      smoothed = static_cast<float>(level);
    } else {
      smoothed = static_cast<float>(kKeep * smoothed + kTake * level);
    }
  }
}

void SpectrumBands::updateValuesAndRipples() {
  for (size_t k = 1; k < kBandSlots; ++k) {
    const auto v = static_cast<int32_t>(bandLevel_[k]);
    bandValue_[k] = v;
    int32_t& front = bandRipple_[k];
    // With v at 100 and the front at 90, the front jumps to 110, climbs by 4 a frame to 258, and
    // drops back to 100 in that same step.
    if (v > front) {
      front = v + kRippleLead;
    } else {
      // Held once above the top (see bandRipple_); an unbounded front would
      // climb on and drop onto a non-zero value just the same.
      if (front <= kRippleTop) front += kRippleStep;
      if (front > kRippleTop && v != 0) front = v;
    }
  }
}

void SpectrumBands::updateEnvelopes() {
  for (size_t k = 1; k < kBandSlots; ++k) {
    const float level = bandLevel_[k];
    float& upper = upperEnvelope_[k];
    float& lower = lowerEnvelope_[k];
    upper = static_cast<float>(kEnvelopeKeep * upper + kEnvelopeTake * level);
    lower = static_cast<float>(kEnvelopeKeep * lower + kEnvelopeTake * level);
    if (level > upper) upper = level;
    if (level < lower) lower = level;
    // The gap in double: exact for any two floats, so no rounding decides it.
    if (static_cast<double>(upper) - static_cast<double>(lower) < kEnvelopeMinGap) {
      // Widens the gap by 50 in one step, so a steady sound cannot draw the envelopes together. In
      // silence from the start they go from 0 to 25 and -25: the lower one may be negative.
      upper += kEnvelopePush;
      lower -= kEnvelopePush;
    }
  }
}

}  // namespace larkspin
