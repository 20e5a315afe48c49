/*
 * Packs painted pictures into one data map, pixel by pixel. buildDataMap first compares the size
 * of each picture with that of the bands, because it then reads them all with one index. For a
 * pixel that isBlank does not rule out, nearestBand finds the band and its distance tells whether
 * the colour is close enough, while lightness turns the thresholds picture into the level. Glow
 * bits come from the masks alone. Colours of no band are counted to the end of the picture, and a
 * single one is enough to return no map.
 */
#include "skin/DataMapBuilder.h"

#include "skin/PictureChecks.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace larkspin::kit {

namespace {

constexpr std::array<BandColour, kBandCount> kBandColours = {{
    {1, 0xFF0000, "red"},
    {2, 0xFF8000, "orange"},
    {3, 0xFFFF00, "yellow"},
    {4, 0x00FF00, "green"},
    {5, 0x00FFFF, "cyan"},
    {6, 0x0000FF, "blue"},
    {7, 0x8000FF, "violet"},
    {8, 0xFF00FF, "magenta"},
}};

constexpr uint32_t kOpaqueFrom = 128;
constexpr uint32_t kDarkBelow = 48;
// Farther than this (squared, in RGB, once lit up) from every band colour
// is no band's colour: the half-way blend of two neighbours still counts.
constexpr uint32_t kFarthestSquared = 140 * 140;
// Indexed by channel. The bits lie above the threshold's eight and below the band's, which start
// at bit 20, so the three parts can be joined with OR.
constexpr std::array<uint32_t, kGlowChannels> kGlowBits = {0x800, 0x1000, 0x2000, 0x4000};

// The weights add up to 1000 and the 500 rounds to nearest, so a grey keeps its level: 200 in each
// channel gives 200500 / 1000 = 200. Pure green gives 150.
[[nodiscard]] uint32_t lightness(uint32_t pixel) {
  return (299 * redOf(pixel) + 587 * greenOf(pixel) + 114 * blueOf(pixel) + 500) / 1000;
}

[[nodiscard]] bool isBlank(uint32_t pixel) {
  return alphaOf(pixel) < kOpaqueFrom ||
         (redOf(pixel) < kDarkBelow && greenOf(pixel) < kDarkBelow && blueOf(pixel) < kDarkBelow);
}

struct Nearest {
  uint32_t band = 0;
  uint32_t distanceSquared = std::numeric_limits<uint32_t>::max();
};

// Nearest by colour, not by brightness: the pixel is first lit up until its
// strongest channel is full, so a band's colour blended into black at an
// edge still counts as that band.
[[nodiscard]] Nearest nearestBand(uint32_t given) {
  // The 1 prevents a division by zero for black. For 0x804000 the strongest is 128, so 128 is lit
  // up to 255 and 64 to 128, and this dark shade matches orange at distance 0.
  const uint32_t strongest = std::max({redOf(given), greenOf(given), blueOf(given), 1u});
  const auto lit = [&](uint32_t channel) { return (channel * 255 + strongest / 2) / strongest; };
  const uint32_t pixel = pixelOf(lit(redOf(given)), lit(greenOf(given)), lit(blueOf(given)), 255);
  Nearest nearest;
  for (const BandColour& colour : kBandColours) {
    const auto difference = [](uint32_t a, uint32_t b) { return a > b ? a - b : b - a; };
    const uint32_t dr = difference(redOf(pixel), (colour.rgb >> 16) & 0xFFu);
    const uint32_t dg = difference(greenOf(pixel), (colour.rgb >> 8) & 0xFFu);
    const uint32_t db = difference(blueOf(pixel), colour.rgb & 0xFFu);
    const uint32_t distance = dr * dr + dg * dg + db * db;
    if (distance < nearest.distanceSquared) nearest = {colour.band, distance};
  }
  return nearest;
}

[[nodiscard]] std::string hex(uint32_t pixel) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(pixel & 0xFFFFFFu));
  return text;
}

[[nodiscard]] bool sameSize(const Picture& a, const Picture& b) { return a.width == b.width && a.height == b.height; }

}  // namespace

std::span<const BandColour> bandColours() { return kBandColours; }

std::optional<BuiltDataMap> buildDataMap(const DataMapSources& sources,
                                         const std::array<std::string, 2 + kGlowChannels>& names,
                                         std::vector<std::string>& problems) {
  const Picture& bands = sources.bands;
  const auto sizeOf = [](const Picture& p) { return std::to_string(p.width) + " x " + std::to_string(p.height); };
  if (!sameSize(bands, sources.thresholds)) {
    problems.push_back(names[1] + " is " + sizeOf(sources.thresholds) + " pixels, the bands " + sizeOf(bands));
  }
  for (size_t channel = 0; channel < kGlowChannels; ++channel) {
    const std::optional<Picture>& mask = sources.glow[channel];
    if (mask && !sameSize(bands, *mask)) {
      problems.push_back(names[2 + channel] + " is " + sizeOf(*mask) + " pixels, the bands " + sizeOf(bands));
    }
  }
  // Problems already in the caller's list stop the work here too.
  if (!problems.empty()) return std::nullopt;
  BuiltDataMap built{Picture(bands.width, bands.height), 0};
  built.map.hasAlpha = false;
  uint64_t strangers = 0;
  size_t firstStranger = 0;
  for (size_t i = 0; i < bands.pixels.size(); ++i) {
    const uint32_t pixel = bands.pixels[i];
    uint32_t value = 0;
    if (!isBlank(pixel)) {
      const Nearest nearest = nearestBand(pixel);
      // The count rises only for a colour too far off, and its old value 0 marks the first. White
      // is one: its nearest band colour is 65025 away.
      if (nearest.distanceSquared > kFarthestSquared && strangers++ == 0) firstStranger = i;
      const uint32_t threshold = lightness(sources.thresholds.pixels[i]);
      built.neverLit += threshold == 0 ? 1 : 0;
      // Band 3 with threshold 200 gives 0x3000C8; the top byte stays 0.
      value = (nearest.band << 20) | threshold;
    }
    // This stands outside the blank test, so a pixel of no band can still glow.
    for (size_t channel = 0; channel < kGlowChannels; ++channel) {
      const std::optional<Picture>& mask = sources.glow[channel];
      if (mask && alphaOf(mask->pixels[i]) >= kOpaqueFrom && lightness(mask->pixels[i]) >= kOpaqueFrom) {
        value |= kGlowBits[channel];
      }
    }
    built.map.pixels[i] = value;
  }
  if (strangers > 0) {
    const auto width = static_cast<size_t>(bands.width);
    problems.push_back(names[0] + " has " + std::to_string(strangers) + " pixel" + (strangers == 1 ? "" : "s") +
                       " of no band's colour (the first at x " + std::to_string(firstStranger % width) + ", y " +
                       std::to_string(firstStranger / width) + ": " + hex(bands.pixels[firstStranger]) +
                       "); the bands are red, orange, yellow, green, cyan, blue, violet and magenta, 1 to 8, and "
                       "black or transparent for none");
    return std::nullopt;
  }
  return built;
}

}  // namespace larkspin::kit
