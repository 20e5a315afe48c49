// A data map made from pictures a disk maker can paint: one of the bands,
// a colour per band; one of the thresholds, in grey levels; and up to four
// masks of the glow channels. The data map's pixel is the threshold in
// blue, the glow bits in green (0x800 channel 0 .. 0x4000 channel 3) and
// the band in red's high four bits; its alpha byte is 0.
#pragma once

#include "skin/Picture.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace larkspin::kit {

struct BandColour {
  uint32_t band = 0;  // 1 (deepest bass) .. 8 (highest treble)
  uint32_t rgb = 0;   // 0xRRGGBB
  std::string_view name;
};

// The eight colours of the bands picture, around the colour wheel from red
// (band 1) to magenta (band 8). A pixel with alpha below 128, or darker
// than 48 in every channel, belongs to no band.
[[nodiscard]] std::span<const BandColour> bandColours();

inline constexpr size_t kGlowChannels = 4;

struct DataMapSources {
  Picture bands;
  Picture thresholds;  // grey level 0..255: 0 never lights, 255 only under the ripple
  std::array<std::optional<Picture>, kGlowChannels> glow;  // light, opaque pixels glow
};

struct BuiltDataMap {
  Picture map;
  uint64_t neverLit = 0;  // band pixels whose threshold is 0
};

// Nothing when a picture's size differs from the bands' or a band pixel's
// colour is none of the eight; each problem names the picture (by the
// names given) and the first pixel.
[[nodiscard]] std::optional<BuiltDataMap> buildDataMap(const DataMapSources& sources,
                                                       const std::array<std::string, 2 + kGlowChannels>& names,
                                                       std::vector<std::string>& problems);

}  // namespace larkspin::kit
