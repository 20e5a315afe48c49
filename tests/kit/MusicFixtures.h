// Music made on the spot for the kit's music tests: tones of a known
// level as WAV files, and small ProTracker modules built byte by byte.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/WavWriter.h"

namespace larkspin::testing {

// `seconds` of a 440 Hz sine of `amplitude` (full scale 1) on both sides,
// 44.1 kHz 16-bit.
inline bool writeTone(const std::filesystem::path& file, double amplitude, double seconds = 12.0) {
  const auto wav = engine::WavWriter::create(file.string(), 44100);
  if (!wav) return false;
  std::vector<float> frames(2 * 4410);
  const auto total = static_cast<std::size_t>(seconds * 44100);
  for (std::size_t done = 0; done < total; done += frames.size() / 2) {
    for (std::size_t i = 0; i < frames.size() / 2; ++i) {
      const double t = static_cast<double>(done + i) / 44100.0;
      frames[2 * i] = frames[2 * i + 1] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * 440.0 * t));
    }
    if (!wav->write(frames)) return false;
  }
  return wav->finish();
}

// A 4-channel ProTracker module of three orders, each 7.68 s (64 rows at
// speed 6, 125 BPM): channel 1 strikes a looped square wave at the start of
// each order and holds it. With `endsInSilence` the last order cuts the
// note halfway (C00) and is silent to its end; otherwise the note still
// sounds where the song starts over, as a module written to loop does.
inline bool writeModule(const std::filesystem::path& file, bool endsInSilence) {
  std::vector<std::uint8_t> bytes(1084, 0);
  const std::string title = "larkspin test";
  std::copy(title.begin(), title.end(), bytes.begin());
  // Sample 1: 32 bytes (16 words), volume 64, looped whole.
  std::uint8_t* sample = bytes.data() + 20;
  sample[22] = 0;
  sample[23] = 16;
  sample[25] = 64;
  sample[29] = 16;
  for (int s = 1; s < 31; ++s) bytes[20 + 30 * s + 29] = 1;  // unused samples: a loop length of one word
  bytes[950] = 3;                                            // orders
  bytes[951] = 127;                                          // restart byte, as ProTracker writes it
  bytes[952] = 0;
  bytes[953] = 0;
  bytes[954] = endsInSilence ? 1 : 0;
  const std::string tag = "M.K.";
  std::copy(tag.begin(), tag.end(), bytes.begin() + 1080);
  const auto cell = [](std::vector<std::uint8_t>& pattern, int row, int channel, bool note, int effect, int param) {
    std::uint8_t* c = pattern.data() + (row * 4 + channel) * 4;
    if (note) {
      c[0] = 0x01;  // sample 1 (high nibble 0), period 428 (C-2)
      c[1] = 0xAC;
      c[2] = 0x10;
    }
    c[2] = static_cast<std::uint8_t>(c[2] | effect);
    c[3] = static_cast<std::uint8_t>(param);
  };
  for (int p = 0; p < (endsInSilence ? 2 : 1); ++p) {
    std::vector<std::uint8_t> pattern(1024, 0);
    cell(pattern, 0, 0, true, 0, 0);
    if (p == 1) cell(pattern, 32, 0, false, 0xC, 0);
    bytes.insert(bytes.end(), pattern.begin(), pattern.end());
  }
  for (int i = 0; i < 32; ++i) bytes.push_back(i < 16 ? 64 : static_cast<std::uint8_t>(-64));
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace larkspin::testing
