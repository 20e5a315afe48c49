/*
 * Keeps a composed cover up to date by rewriting only the pixels whose lookups changed. compose
 * draws the whole frame when the scene or the pixel count differs from the last call. Otherwise it
 * compares the new gates with the previous ones and redraws the pixel groups listed in the scene's
 * index, which indexOf builds on first use. Each result goes to both the back buffer and cover_,
 * from which recompose later restores a rectangle, so compose must have run first.
 */
#include "visuals/CoverComposer.h"

#include <algorithm>

namespace larkspin {

namespace {

using visuals_detail::CoverGates;
using visuals_detail::kBandFields;
using visuals_detail::kThresholds;

constexpr size_t kGateCount = kBandFields * kThresholds;
// One key for each combination of the four glow bits.
constexpr size_t kGlowKeys = 16;

// Must give the same index as gateIndex in ComposeScene.cpp, since both read the same lit table.
[[nodiscard]] size_t gateOf(uint32_t d) { return ((d >> 12) & 0xF00u) | (d & 0xFFu); }
[[nodiscard]] size_t glowBitsOf(uint32_t d) { return (d >> 11) & 15u; }

// Stable counting sort of the pixels by key, each with its inputs; then the
// damage tiles each key's pixels fall in, once each.
void groupBy(std::span<const uint32_t> base, std::span<const uint32_t> over, std::span<const uint32_t> map,
             int32_t width, size_t keys, size_t (*keyOf)(uint32_t), bool (*wanted)(size_t),
             CoverComposer::Groups& groups) {
  std::vector<uint32_t>& start = groups.start;
  start.assign(keys + 1, 0);
  // Counts are stored one place further on, so that the running sum below leaves start[k] as the
  // first position of key k and start[k + 1] as its end. Counts of 2, 0 and 3 give 0, 2, 2, 5.
  for (uint32_t d : map)
    if (wanted(keyOf(d))) ++start[keyOf(d) + 1];
  for (size_t k = 0; k < keys; ++k) start[k + 1] += start[k];
  groups.pixels.assign(start[keys], {});
  // A moving write position for each key; start itself must stay intact, since it marks the
  // groups' limits afterwards.
  std::vector<uint32_t> next(start.begin(), start.end() - 1);
  for (size_t i = 0; i < map.size(); ++i) {
    const size_t key = keyOf(map[i]);
    if (wanted(key)) groups.pixels[next[key]++] = {static_cast<uint32_t>(i), base[i], over[i], map[i]};
  }
  // Laid out like start: the tiles of key k lie from tileStart[k] up to tileStart[k + 1], and an
  // empty group adds an equal limit.
  groups.tileStart.assign(1, 0);
  groups.tiles.clear();
  // A width of 0 would otherwise divide by zero below.
  const auto pixelWidth = static_cast<uint32_t>(std::max(width, 1));
  for (size_t k = 0; k < keys; ++k) {
    const size_t first = groups.tiles.size();
    for (uint32_t i = start[k]; i < start[k + 1]; ++i) {
      const uint32_t pixel = groups.pixels[i].pixel;
      groups.tiles.push_back(FrameDamage::tileOf(static_cast<int32_t>(pixel % pixelWidth),
                                                 static_cast<int32_t>(pixel / pixelWidth), width));
    }
    // Taken only after the pushes, which may move the vector's storage and invalidate earlier
    // iterators.
    const auto tiles = groups.tiles.begin() + static_cast<std::ptrdiff_t>(first);
    std::sort(tiles, groups.tiles.end());
    // unique drops only neighbours, hence the sort. Both touch just this key's tail, so the ranges
    // of earlier keys stand.
    groups.tiles.erase(std::unique(tiles, groups.tiles.end()), groups.tiles.end());
    groups.tileStart.push_back(static_cast<uint32_t>(groups.tiles.size()));
  }
}

}  // namespace

// The width is part of the key because a pixel's row, column and tile depend on it. Later calls
// with the same surfaces and width reuse the stored index.
const CoverComposer::Index& CoverComposer::indexOf(const Scene& scene, int32_t width) {
  auto [it, added] = indexes_.try_emplace(SceneKey{scene.base, scene.over, scene.dataMap, width});
  if (added) {
    // Only pixels every array holds (limit_) are indexed.
    const auto base = scene.base->pixels().first(limit_);
    // Without an over image the base stands in for it, so either state of a gate gives the same
    // pixel.
    const auto over = (scene.over != nullptr ? scene.over : scene.base)->pixels().first(limit_);
    const auto map = scene.dataMap->pixels().first(limit_);
    Index& index = it->second;
    // Band fields 0 and 9..15 never light: their gates never change.
    groupBy(base, over, map, width, kGateCount, gateOf,
            [](size_t gate) { return gate >= kThresholds && gate < 9 * kThresholds; }, index.byGate);
    // Bits 0 are left out: their sum is 0 in every frame.
    groupBy(base, over, map, width, kGlowKeys, glowBitsOf, [](size_t bits) { return bits != 0; }, index.byGlow);
  }
  return it->second;
}

void CoverComposer::compose(const Scene& scene, const CoverGates& gates, Surface& backBuffer, size_t pixelCount,
                            FrameDamage& damage) {
  // Must be worked out before the members below are overwritten with this frame's values.
  const bool sameFrameShape = valid_ && scene == scene_ && pixelCount == pixelCount_;
  // Saved for the comparison below, because composeGroup reads the new gates from gates_.
  const CoverGates previous = gates_;
  scene_ = scene;
  gates_ = gates;
  pixelCount_ = pixelCount;
  // With no base nothing is drawn, and the next frame that has one is composed whole.
  valid_ = scene.base != nullptr;
  if (!valid_) return;
  limit_ = std::min({pixelCount, scene.base->pixels().size(), backBuffer.pixels().size()});
  if (scene.over != nullptr) limit_ = std::min(limit_, scene.over->pixels().size());
  if (scene.dataMap != nullptr) limit_ = std::min(limit_, scene.dataMap->pixels().size());
  if (!sameFrameShape) {
    composeAll(backBuffer, pixelCount, damage);
    return;
  }
  if (scene.dataMap == nullptr) return;  // a plain copy never changes
  const Index& index = indexOf(scene, backBuffer.width());
  // A band value going from 10 to 12 flips the gates of thresholds 10 and 11 alone, if the ripple
  // does not cover them, so just those two groups are redrawn.
  for (size_t gate = kThresholds; gate < 9 * kThresholds; ++gate) {
    if (gates.lit[gate] != previous.lit[gate]) composeGroup(index.byGate, gate, backBuffer, damage);
  }
  // A pixel may have been redrawn above for its gate too. That does no harm: both passes use the
  // complete new gates and write the same value.
  for (size_t bits = 1; bits < kGlowKeys; ++bits) {
    if (gates.glow[bits] != previous.glow[bits]) composeGroup(index.byGlow, bits, backBuffer, damage);
  }
}

void CoverComposer::composeAll(Surface& backBuffer, size_t pixelCount, FrameDamage& damage) {
  composeScene(gates_, *scene_.base, scene_.over, scene_.dataMap, backBuffer, pixelCount);
  const auto composed = backBuffer.pixels().first(std::min(pixelCount, backBuffer.pixels().size()));
  // Copied back from the buffer, so pixels that composeScene left alone are kept with the values
  // they have there.
  cover_.assign(composed.begin(), composed.end());
  damage.markAll();
}

// The per-pixel rule of composeScene, on inputs read in one stream; the
// group's tiles are damaged as a whole.
void CoverComposer::composeGroup(const Groups& groups, size_t key, Surface& backBuffer, FrameDamage& damage) {
  uint32_t* out = backBuffer.pixels().data();
  uint32_t* cover = cover_.data();
  const std::span<const PixelInputs> pixels =
      std::span(groups.pixels).subspan(groups.start[key], groups.start[key + 1] - groups.start[key]);
  for (const PixelInputs& p : pixels) {
    const uint32_t mask = 0u - gates_.lit[gateOf(p.map)];
    const uint32_t pixel =
        visuals_detail::addSaturated((p.over & mask) | (p.base & ~mask), gates_.glow[glowBitsOf(p.map)]);
    out[p.pixel] = pixel;
    // Keeps cover_ equal to what was drawn, so that recompose restores this frame and not an older
    // one.
    cover[p.pixel] = pixel;
  }
  damage.addTiles(
      std::span(groups.tiles).subspan(groups.tileStart[key], groups.tileStart[key + 1] - groups.tileStart[key]));
}

// Puts the last composed pixels back inside the rectangle, for example after something was drawn
// over them. It composes nothing and reports no damage.
void CoverComposer::recompose(const PixelRect& rect, Surface& backBuffer) const {
  if (!valid_) return;
  const int32_t width = backBuffer.width();
  const PixelRect clipped = intersection(rect, {0, 0, width, backBuffer.height()});
  const size_t kept = std::min(cover_.size(), backBuffer.pixels().size());
  for (int32_t y = clipped.top; y < clipped.bottom; ++y) {
    const size_t first = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(clipped.left);
    // Row starts only grow, so once one lies past the kept pixels, all later rows do too. The test
    // also keeps kept - first from wrapping.
    if (first >= kept) break;
    const size_t count = std::min(static_cast<size_t>(clipped.width()), kept - first);
    std::copy_n(cover_.begin() + static_cast<std::ptrdiff_t>(first), count,
                backBuffer.pixels().begin() + static_cast<std::ptrdiff_t>(first));
  }
}

}  // namespace larkspin
