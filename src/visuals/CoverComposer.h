// The reactive cover composed frame after frame, touching only the pixels
// whose picture changed: the same back buffer composeScene would write, for
// a fraction of the work.
//
// A pixel's colour depends only on its base and over pictures, its data-map
// word and this frame's gates (CoverGates: lit by band field and threshold,
// glow sum by glow bits). So each data map is indexed once by gate and by
// glow bits, and a frame recomposes just the pixels under the gates and glow
// sums that differ from the last frame's, marking them in the damage. A new
// scene (other pictures) or a first frame recomposes everything.
//
// The composed cover is also kept aside, without what is drawn over it, so
// that clearing the place of a button, a knob or a ticker glyph for the next
// frame is a copy, not a composition.
//
// GUI thread only. The surfaces given must stay alive and unchanged while
// they are in use; call invalidate() when they may have changed.
#pragma once

#include "gfx/PixelRect.h"
#include "gfx/Surface.h"
#include "visuals/ComposeScene.h"
#include "visuals/FrameDamage.h"

#include <cstdint>
#include <map>
#include <vector>

namespace larkspin {

class CoverComposer {
 public:
  struct Scene {
    const Surface* base = nullptr;
    const Surface* over = nullptr;     // may be null
    const Surface* dataMap = nullptr;  // may be null: a plain copy of base
    friend bool operator==(const Scene&, const Scene&) = default;
  };

  // Brings pixels 0 .. pixelCount - 1 of the back buffer to this frame's
  // composition and adds what changed to `damage`.
  void compose(const Scene& scene, const visuals_detail::CoverGates& gates, Surface& backBuffer, size_t pixelCount,
               FrameDamage& damage);

  // Puts back a rectangle of the last compose's cover (to clear what was
  // drawn over it): the pixels composing it afresh with that compose's scene
  // and gates would give. Nothing before the first compose.
  void recompose(const PixelRect& rect, Surface& backBuffer) const;

  // The next compose starts from nothing.
  void invalidate() { valid_ = false; }

  // One pixel's inputs, kept together in the order the index lists them:
  // a group is composed reading one stream, not four scattered arrays.
  struct PixelInputs {
    uint32_t pixel = 0;
    uint32_t base = 0;
    uint32_t over = 0;
    uint32_t map = 0;
  };

  // A scene's pixels grouped by one key (counting sort), with the damage
  // tiles each key's pixels fall in.
  struct Groups {
    std::vector<uint32_t> start;  // keys + 1 offsets into pixels
    std::vector<PixelInputs> pixels;
    std::vector<uint32_t> tileStart;  // keys + 1 offsets into tiles
    std::vector<uint32_t> tiles;      // each key's tiles, ascending, once each
  };

 private:
  // A scene's pixels grouped by gate and by glow bits.
  struct Index {
    Groups byGate;  // kBandFields * kThresholds keys
    Groups byGlow;  // 16 keys
  };
  struct SceneKey {
    const Surface* base = nullptr;
    const Surface* over = nullptr;
    const Surface* dataMap = nullptr;
    int32_t width = 0;  // of the back buffer: the tiles' grid
    auto operator<=>(const SceneKey&) const = default;
  };

  [[nodiscard]] const Index& indexOf(const Scene& scene, int32_t width);
  void composeAll(Surface& backBuffer, size_t pixelCount, FrameDamage& damage);
  // Composes the pixels of one key of a grouping afresh.
  void composeGroup(const Groups& groups, size_t key, Surface& backBuffer, FrameDamage& damage);

  Scene scene_;
  visuals_detail::CoverGates gates_;
  size_t pixelCount_ = 0;
  size_t limit_ = 0;  // pixels every array holds: the index's pixels beyond are passed over
  bool valid_ = false;
  std::map<SceneKey, Index> indexes_;
  std::vector<uint32_t> cover_;  // the last compose's pixels 0 .. pixelCount_ - 1, nothing drawn over them
};

}  // namespace larkspin
