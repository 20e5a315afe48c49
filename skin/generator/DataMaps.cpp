#include "DataMaps.h"

#include "Deck.h"
#include "Record.h"
#include "Scenes.h"
#include "Shapes.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace larkspin::skin {

namespace {

// Rows above the deck are where the record shows: its tracks are meters
// that run clockwise from where they come out from under the deck on the
// left, over the top, to where they go under it again on the right.
constexpr double kDeckDepth = kDeck.y - kRecord.cy;

int trackThreshold(double x, double y) {
  const double dx = x - kRecord.cx;
  const double dy = y - kRecord.cy;
  const double radius = std::hypot(dx, dy);
  double angle = std::atan2(dy, dx);          // 0 right, pi/2 down, pi left
  if (angle < kPi / 2) angle += 2 * kPi;      // now pi/2 .. 5pi/2, continuous over the top
  const double lift = std::asin(std::min(1.0, kDeckDepth / radius));
  const double start = kPi - lift;
  const double end = 2 * kPi + lift;
  const double t = 1.0 + 254.0 * (angle - start) / (end - start);
  return std::clamp(static_cast<int>(std::lround(t)), 1, 255);
}

class MapBuilder {
 public:
  explicit MapBuilder(std::function<void(cairo_t*)> occluders)
      : occluders_(renderMask(kSceneWidth, kSceneHeight, [&](cairo_t* context) {
          occluders(context);
          cairo_fill(context);
        })) {}

  // Gives every visible pixel touched by `shape` a band and a threshold.
  void band(const std::function<void(cairo_t*)>& shape, int number, const std::function<int(double, double)>& ramp) {
    each(shape, [&](int x, int y) {
      uint32_t& pixel = map_.at(x, y);
      pixel = (pixel & 0x7800u) | dataPixel(number, ramp(x + 0.5, y + 0.5));
    });
  }

  void glow(const std::function<void(cairo_t*)>& shape, uint32_t bits) {
    each(shape, [&](int x, int y) { map_.at(x, y) |= bits; });
  }

  Image finish() { return std::move(map_); }

 private:
  void each(const std::function<void(cairo_t*)>& shape, const std::function<void(int, int)>& visit) {
    SurfacePtr mask = renderMask(kSceneWidth, kSceneHeight, [&](cairo_t* context) {
      shape(context);
      cairo_fill(context);
    });
    for (int y = 0; y < kSceneHeight; ++y) {
      for (int x = 0; x < kSceneWidth; ++x) {
        if (maskAt(mask.get(), x, y) != 0 && maskAt(occluders_.get(), x, y) != 255) visit(x, y);
      }
    }
  }

  SurfacePtr occluders_;
  Image map_{kSceneWidth, kSceneHeight};
};

void tracks(MapBuilder& map) {
  for (int band = 1; band <= 8; ++band) {
    map.band([&](cairo_t* c) { annulusPath(c, kRecord.cx, kRecord.cy, trackInner(band), trackOuter(band)); }, band,
             trackThreshold);
  }
}

// A spike lights from its lowest floret's bloom to its highest.
void spikes(MapBuilder& map, const Night& night) {
  for (const Spike& spike : night.spikes) {
    double bottom = 0;
    double top = kSceneHeight;
    for (const Floret& f : spike.florets) {
      bottom = std::max(bottom, f.y + bloomRadius(f));
      top = std::min(top, f.y - bloomRadius(f));
    }
    map.band(
        [&](cairo_t* c) {
          for (const Floret& f : spike.florets) circlePath(c, {f.x, f.y, bloomRadius(f)});
        },
        spike.band,
        [&](double, double y) {
          return std::clamp(static_cast<int>(std::lround(1.0 + 254.0 * (bottom - y) / (bottom - top))), 1, 255);
        });
  }
}

void skyGlow(MapBuilder& map, const Night& night) {
  // Glow lights whole regions evenly, so it goes on things with edges of
  // their own: the moon, and the stars (the brightest on two channels).
  map.glow([&](cairo_t* c) { circlePath(c, night.moon); }, kGlowBits[0]);
  for (const Circle& star : night.stars) {
    const uint32_t bits = star.r > 1 ? kGlowBits[0] | kGlowBits[1] : kGlowBits[1];
    map.glow([&](cairo_t* c) { circlePath(c, {star.cx, star.cy, star.r + 0.8}); }, bits);
  }
}

void recordGlow(MapBuilder& map) {
  map.glow([](cairo_t* c) { annulusPath(c, kRecord.cx, kRecord.cy, kLabelRadius - 3.5, kLabelRadius); },
           kGlowBits[2]);
  map.glow([](cairo_t* c) { annulusPath(c, kRecord.cx, kRecord.cy, kRecord.r - 3.2, kRecord.r); }, kGlowBits[3]);
}

void lamps(MapBuilder& map, const std::array<Point, 4>& where) {
  for (size_t i = 0; i < where.size(); ++i) {
    map.glow([&](cairo_t* c) { circlePath(c, {where[i].x, where[i].y, 2.2}); }, kGlowBits[i]);
  }
}

void recordOccluders(cairo_t* c) {
  roundedBox(c, kSleeve, kSleeveCorner);
  roundedBox(c, kDeck, kDeckCorner);
  roundedBox(c, kWindowPlate, 9);
  circlePath(c, kLinkBadge);
  circlePath(c, {kRecord.cx, kRecord.cy, kLabelRadius - 3.5});
  cairo_set_fill_rule(c, CAIRO_FILL_RULE_WINDING);
}

// Later layers win where they mark a pixel.
void overlay(Image& map, const Image& layer) {
  for (size_t i = 0; i < map.pixels.size(); ++i) {
    if (layer.pixels[i] != 0) map.pixels[i] = layer.pixels[i];
  }
}

Image lampLayer(const std::array<Point, 4>& where) {
  MapBuilder deck([](cairo_t*) {});
  lamps(deck, where);
  return deck.finish();
}

}  // namespace

Image coverDataMap(const Night& night) {
  // The tracks first, with everything in front of the record hiding them.
  MapBuilder record(recordOccluders);
  tracks(record);
  recordGlow(record);
  Image map = record.finish();

  MapBuilder sky([](cairo_t* c) {
    roundedBox(c, kDeck, kDeckCorner);
    circlePath(c, kLinkBadge);
  });
  spikes(sky, night);
  skyGlow(sky, night);
  overlay(map, sky.finish());
  overlay(map, lampLayer(kBeatLamps));
  return map;
}

Image postcoverDataMap(const Night& night) {
  const Box frame{kCreditsPanel.x - 3, kCreditsPanel.y - 3, kCreditsPanel.w + 6, kCreditsPanel.h + 7};
  MapBuilder record([&](cairo_t* c) {
    recordOccluders(c);
    roundedBox(c, frame, 8);
  });
  tracks(record);
  recordGlow(record);
  Image map = record.finish();

  MapBuilder sky([&](cairo_t* c) {
    roundedBox(c, kDeck, kDeckCorner);
    circlePath(c, kLinkBadge);
    roundedBox(c, frame, 8);
    cairo_set_fill_rule(c, CAIRO_FILL_RULE_WINDING);
  });
  spikes(sky, night);
  skyGlow(sky, night);
  overlay(map, sky.finish());
  overlay(map, lampLayer(kClosingLamps));
  return map;
}

}  // namespace larkspin::skin
