// Fixtures for the visuals tests: a scripted audio engine, spectra built to
// give chosen band levels, and band states reached through real frames.
#pragma once

#include "audio/AudioEngine.h"
#include "visuals/SpectrumBands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace larkspin::test {

// Answers only fftData: the scripted result and magnitudes; every other call
// fails. Records the handle of the last spectrum request.
class FakeAudioEngine final : public AudioEngine {
 public:
  std::int32_t fftResult = static_cast<std::int32_t>(kFftBins);
  std::array<float, kFftBins> spectrum{};
  ChannelHandle lastChannel = kNoChannel;

  bool init(std::int32_t, std::uint32_t) override { return false; }
  bool setEndListener(EndListener) override { return false; }
  ChannelHandle createStream(const std::string&) override { return kNoChannel; }
  std::uint64_t streamLength(ChannelHandle) override { return kLengthError; }
  ChannelHandle loadModule(const std::string&) override { return kNoChannel; }
  std::uint64_t moduleLength(ChannelHandle) override { return kLengthError; }
  bool producedSound(ChannelHandle) override { return false; }
  bool notifyAtEnd(ChannelHandle) override { return false; }
  bool play(ChannelHandle, bool) override { return false; }
  bool stop(ChannelHandle) override { return false; }
  bool pause(ChannelHandle) override { return false; }
  std::uint32_t isActive(ChannelHandle) override { return kChannelStopped; }
  bool freeStream(ChannelHandle) override { return false; }
  bool freeModule(ChannelHandle) override { return false; }
  bool setAttributes(ChannelHandle, std::int32_t, std::int32_t, std::int32_t) override { return false; }
  bool slideAttributes(ChannelHandle, std::int32_t, std::int32_t, std::int32_t, std::uint32_t) override {
    return false;
  }
  bool setTrackGain(ChannelHandle, float) override { return false; }
  std::uint64_t position(ChannelHandle) override { return kPositionError; }
  bool setPosition(ChannelHandle, std::uint64_t) override { return false; }
  PlayTime playTime(ChannelHandle) override { return {}; }
  std::int32_t fftData(ChannelHandle h, std::span<float, kFftBins> out) override {
    lastChannel = h;
    // A failing request scribbles over the buffer: the caller must not use it.
    if (fftResult == kFftFailed) {
      std::fill(out.begin(), out.end(), 1000.0f);
    } else {
      std::copy(spectrum.begin(), spectrum.end(), out.begin());
    }
    return fftResult;
  }
  std::uint32_t volume() override { return kVolumeUnavailable; }
  bool setVolume(std::uint32_t) override { return false; }
};

using BandLevels = std::array<double, kBandSlots>;  // index 0 unused

// A spectrum whose frame level L of each band is `levels[band]` (before the
// cap; give x.5 values so that truncation is not decided by rounding): the
// whole band sum S = (L / 280.5...)^2 * log10(w + 10) sits in the band's
// first bin.
inline std::array<float, kFftBins> spectrumFor(const BandLevels& levels) {
  const double scale = 255.0 * static_cast<double>(1.1f);
  std::array<float, kFftBins> bins{};
  const auto table = bandTable();
  for (size_t band = 1; band < kBandSlots; ++band) {
    const double width = table[band].last - table[band].first + 1;
    const double sum = std::pow(levels[band] / scale, 2.0) * std::log10(width + 10.0);
    bins[static_cast<size_t>(table[band].first)] = static_cast<float>(sum);
  }
  return bins;
}

// A spectrum with one band at `level` and the others silent.
inline std::array<float, kFftBins> spectrumWithBand(size_t band, double level) {
  BandLevels levels{};
  levels[band] = level;
  return spectrumFor(levels);
}

}  // namespace larkspin::test
