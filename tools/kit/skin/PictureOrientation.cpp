/*
 * Scores how well a picture agrees with a reference as stored and again with its rows read from
 * the bottom up, then judges the pair of scores. Masks are compared by counting marked pixels,
 * whole pictures by correlating lightness. Input that cannot be compared gets two equal scores,
 * which looksUpsideDown never reports.
 */
#include "skin/PictureOrientation.h"

#include <algorithm>
#include <cmath>

namespace larkspin::kit {

namespace {

constexpr uint32_t kOpaqueFrom = 128;
// The same four bits that bandOf reads; a red byte of 0x0F leaves them zero and does not mark a
// pixel.
constexpr uint32_t kBandBits = 0x00F00000u;
constexpr uint32_t kGlowBits = 0x7800u;
constexpr double kClose = 0.8;
constexpr double kMargin = 0.25;

struct Counts {
  uint64_t picture = 0;
  uint64_t reference = 0;
  uint64_t both = 0;
};

[[nodiscard]] Counts count(const Mask& picture, const Mask& reference, int32_t width, bool turned) {
  Counts counts;
  // Both masks are indexed without a bounds check, so they must be of equal size;
  // compareOrientation ensures that.
  const size_t rowLength = static_cast<size_t>(std::max(width, 1));
  const size_t rows = picture.size() / rowLength;
  for (size_t y = 0; y < rows; ++y) {
    // Only the picture is turned: with 4 rows, reference row 0 meets picture row 3.
    const size_t pictureRow = (turned ? rows - 1 - y : y) * rowLength;
    for (size_t x = 0; x < rowLength; ++x) {
      const bool inPicture = picture[pictureRow + x] != 0;
      const bool inReference = reference[y * rowLength + x] != 0;
      counts.picture += inPicture ? 1 : 0;
      counts.reference += inReference ? 1 : 0;
      counts.both += inPicture && inReference ? 1 : 0;
    }
  }
  return counts;
}

[[nodiscard]] double ratio(uint64_t part, uint64_t whole) {
  // An empty whole counts as full agreement, which avoids dividing by zero and gives the same
  // score both ways.
  return whole == 0 ? 1.0 : static_cast<double>(part) / static_cast<double>(whole);
}

[[nodiscard]] double agreementOf(const Counts& counts, Agreement agreement) {
  switch (agreement) {
    case Agreement::ShareOfPicture: return ratio(counts.both, counts.picture);
    case Agreement::ShareOfReference: return ratio(counts.both, counts.reference);
    // Shared pixels are in both counts, so one copy is taken off: 60 and 50 with 40 shared give 40
    // / 70, about 0.57.
    case Agreement::Overlap: return ratio(counts.both, counts.picture + counts.reference - counts.both);
  }
  return 0.0;
}

// Lightness (0..255) times alpha (0..1): what the pixel shows over black.
[[nodiscard]] double visibleLightness(uint32_t pixel) {
  // A fully transparent pixel yields 0 whatever colour it stores, so hidden colours do not affect
  // the correlation.
  return static_cast<double>(alphaOf(pixel)) / 255.0 *
         (0.299 * redOf(pixel) + 0.587 * greenOf(pixel) + 0.114 * blueOf(pixel));
}

// Pearson's correlation of the two pictures' visible lightness, `picture`
// read turned or not; 0 when either is flat or they go against each other.
[[nodiscard]] double correlation(const Picture& picture, const Picture& reference, bool turned) {
  double sumP = 0, sumR = 0, sumPP = 0, sumRR = 0, sumPR = 0;
  for (int32_t y = 0; y < reference.height; ++y) {
    for (int32_t x = 0; x < reference.width; ++x) {
      const double p = visibleLightness(picture.at(x, turned ? picture.height - 1 - y : y));
      const double r = visibleLightness(reference.at(x, y));
      sumP += p;
      sumR += r;
      sumPP += p * p;
      sumRR += r * r;
      sumPR += p * r;
    }
  }
  const auto n = static_cast<double>(reference.pixels.size());
  // This is n times the variance; the same factor in the covariance below cancels it. Rounding can
  // push a flat picture slightly under zero, hence the test for <= 0 before the square root and
  // division.
  const double varianceP = sumPP - sumP * sumP / n;
  const double varianceR = sumRR - sumR * sumR / n;
  if (varianceP <= 0 || varianceR <= 0) return 0.0;
  return std::max(0.0, (sumPR - sumP * sumR / n) / std::sqrt(varianceP * varianceR));
}

}  // namespace

Mask opaqueMask(const Picture& picture) {
  Mask mask(picture.pixels.size());
  std::transform(picture.pixels.begin(), picture.pixels.end(), mask.begin(),
                 [](uint32_t pixel) { return static_cast<uint8_t>(alphaOf(pixel) >= kOpaqueFrom ? 1 : 0); });
  return mask;
}

Mask mappedMask(const Picture& dataMap) {
  Mask mask(dataMap.pixels.size());
  std::transform(dataMap.pixels.begin(), dataMap.pixels.end(), mask.begin(),
                 [](uint32_t pixel) { return static_cast<uint8_t>((pixel & (kBandBits | kGlowBits)) != 0 ? 1 : 0); });
  return mask;
}

Orientation compareOrientation(const Mask& picture, const Mask& reference, int32_t width, Agreement agreement) {
  if (picture.size() != reference.size() || width <= 0) return {1.0, 1.0};
  return {agreementOf(count(picture, reference, width, false), agreement),
          agreementOf(count(picture, reference, width, true), agreement)};
}

Orientation compareContent(const Picture& picture, const Picture& reference) {
  if (picture.width != reference.width || picture.height != reference.height || picture.pixels.empty()) {
    return {0.0, 0.0};
  }
  return {correlation(picture, reference, false), correlation(picture, reference, true)};
}

bool looksUpsideDown(const Orientation& orientation) {
  // Both conditions must hold: 0.9 turned against 0.6 stored is reported, 0.9 against 0.7 is not,
  // nor is 0.7 against 0.1.
  return orientation.turned >= kClose && orientation.turned - orientation.asStored >= kMargin;
}

}  // namespace larkspin::kit
