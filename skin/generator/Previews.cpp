/*
 * Writes PNG previews of a finished skin into a folder. Scenes are turned into premultiplied
 * frames, optionally get buttons, ticker, knobs or credits blended in with integer arithmetic, and
 * are then laid over a wallpaper gradient. Loose pictures go onto a checkerboard instead, and data
 * maps are decoded into colours with a legend. All these paths end in savePng, which throws on
 * failure and so ends the run, leaving the files already written in place.
 */
#include "Previews.h"

#include "DataMaps.h"
#include "Layout.h"
#include "Palette.h"
#include "Shapes.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace larkspin::skin {

namespace {

// The back buffer as the player keeps it: premultiplied pixels.
struct Frame {
  // Rows are packed with no padding, so a pixel sits at y * width + x. Zero pixels are fully
  // transparent.
  int width = kSceneWidth;
  int height = kSceneHeight;
  std::vector<uint32_t> pixels = std::vector<uint32_t>(static_cast<size_t>(kSceneWidth * kSceneHeight), 0u);
};

uint32_t premultiplied(uint32_t p) {
  // Shifting by 8 stands in for dividing by 255, so a full channel at full alpha becomes 255 * 255
  // >> 8 = 254. Alpha itself is kept unchanged.
  const uint32_t a = alphaOf(p);
  auto channel = [&](int shift) { return ((((p >> shift) & 0xFFu) * a) >> 8) << shift; };
  return (a << 24) | channel(16) | channel(8) | channel(0);
}

Frame sceneFrame(const Image& base) {
  Frame frame;
  // One flat index walks both pictures, so the base must have the scene's width and at least its
  // height.
  for (size_t i = 0; i < frame.pixels.size(); ++i) frame.pixels[i] = premultiplied(base.pixels[i]);
  return frame;
}

// The player's blend: the source weighted by its alpha times a strength,
// the destination's alpha kept.
void blend(Frame& frame, const Image& source, bool premultiply, int sx, int sy, int w, int h, int dx, int dy,
           int strength) {
  // Nothing is clipped here: the rectangle has to fit inside both the source and the frame,
  // because a column past the frame's right edge would land in the next row.
  for (int row = 0; row < h; ++row) {
    for (int column = 0; column < w; ++column) {
      uint32_t s = source.at(sx + column, sy + row);
      // Colour is weighted by alpha here and once more in the sum below: 200 at alpha 128 becomes
      // 100, and then contributes 50.
      if (premultiply) s = premultiplied(s);
      uint32_t& d = frame.pixels[static_cast<size_t>((dy + row) * frame.width + dx + column)];
      // Strength 256 leaves the source alpha as it is, while 255 turns an alpha of 255 into 254.
      const uint32_t a = (alphaOf(s) * static_cast<uint32_t>(strength)) >> 8;
      uint32_t out = d & 0xFF000000u;
      for (int shift = 0; shift < 24; shift += 8) {
        // The weights a and 256 - a add up to 256, so the sum stays within 255 and cannot carry
        // into the next channel.
        const uint32_t value = ((((s >> shift) & 0xFFu) * a) >> 8) + ((((d >> shift) & 0xFFu) * (256 - a)) >> 8);
        out |= value << shift;
      }
      d = out;
    }
  }
}

// Shows the frame the way a compositing desktop would: over a wallpaper.
SurfacePtr onDesktop(const Frame& frame, int scale) {
  SurfacePtr surface = makeSurface(frame.width * scale, frame.height * scale);
  // Cairo needs a flush before its pixels are touched directly, and the mark_dirty call after the
  // loop so that it notices the new contents.
  cairo_surface_flush(surface.get());
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < frame.height * scale; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < frame.width * scale; ++x) {
      // Integer division repeats each frame pixel scale times in both directions: at scale 2,
      // output columns 6 and 7 both read column 3.
      const uint32_t p = frame.pixels[static_cast<size_t>((y / scale) * frame.width + x / scale)];
      const uint32_t a = alphaOf(p);
      const double t = static_cast<double>(y) / (frame.height * scale);
      // Ordered from the lowest byte up, so blue comes first and red last, matching the shifts by
      // 8 * c below.
      const uint32_t wallpaper[3] = {static_cast<uint32_t>(0x6a - 20 * t), static_cast<uint32_t>(0x78 - 20 * t),
                                     static_cast<uint32_t>(0x80 - 16 * t)};
      uint32_t out = 0xFF000000u;
      for (int c = 0; c < 3; ++c) {
        // The frame's colour already carries its alpha, so it is added as it stands and just the
        // wallpaper is weighted. Alpha 0 with zero colour shows the plain wallpaper.
        const uint32_t v = std::min(255u, ((p >> (8 * c)) & 0xFFu) + wallpaper[c] * (255 - a) / 255);
        out |= v << (8 * c);
      }
      row[x] = out;
    }
  }
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

void savePng(cairo_surface_t* surface, const std::filesystem::path& path) {
  if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

// A picture on a dark checkerboard, enlarged, so transparency shows.
SurfacePtr onChecker(const Image& image, int scale) {
  SurfacePtr picture = surfaceFromImage(image);
  SurfacePtr surface = makeSurface(image.width * scale, image.height * scale);
  ContextPtr context = makeContext(surface.get());
  cairo_t* cr = context.get();
  // The squares are drawn before the scale is set, so they stay 8 output pixels wide whatever the
  // enlargement.
  for (int y = 0; y < image.height * scale; y += 8) {
    for (int x = 0; x < image.width * scale; x += 8) {
      const bool dark = ((x / 8) + (y / 8)) % 2 == 0;
      cairo_set_source_rgb(cr, dark ? 0.16 : 0.22, dark ? 0.17 : 0.23, dark ? 0.2 : 0.27);
      cairo_rectangle(cr, x, y, 8, 8);
      cairo_fill(cr);
    }
  }
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, picture.get(), 0, 0);
  // The filter belongs to the source pattern, so it has to be set after the picture becomes the
  // source. Nearest keeps enlarged pixels as hard squares.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  return surface;
}

// A data map as a picture: band colour shaded by threshold (dark = lights
// first, bright = lights last), glow bits outlined in the channel's colour.
SurfacePtr dataMapPicture(const Image& map, const Fonts& fonts) {
  constexpr int kLegend = 44;
  SurfacePtr surface = makeSurface(map.width, map.height + kLegend);
  ContextPtr context = makeContext(surface.get());
  cairo_t* cr = context.get();
  cairo_set_source_rgb(cr, 0.07, 0.07, 0.09);
  cairo_paint(cr);
  static constexpr Colour kGlowColours[4] = {rgb(0xffe066), rgb(0xffffff), rgb(0x40ffd0), rgb(0x60ff60)};
  for (int y = 0; y < map.height; ++y) {
    for (int x = 0; x < map.width; ++x) {
      const uint32_t d = map.at(x, y);
      // Bits 20 to 23 hold the band and the low byte holds the threshold. Band 0 keeps the neutral
      // grey; other values index kBands after subtracting 1, so they must not exceed 8.
      const int band = static_cast<int>((d >> 20) & 15u);
      const double t = (d & 255u) / 255.0;
      Colour colour = rgb(0x16161c);
      // The 0.2 floor keeps a threshold of 0 visible: 0 gives a fifth of the band's colour, 255
      // the full colour.
      if (band > 0) colour = mix(rgb(0x000000), palette::kBands[static_cast<size_t>(band - 1)], 0.2 + 0.8 * t);
      for (int channel = 0; channel < 4; ++channel) {
        // Channels are mixed in one after another, so where a pixel has several glow bits the
        // highest channel dominates with three quarters of the result.
        if (d & kGlowBits[channel]) colour = mix(colour, kGlowColours[channel], 0.75);
      }
      setColour(cr, colour);
      cairo_rectangle(cr, x, y, 1, 1);
      cairo_fill(cr);
    }
  }
  fonts.sans.use(cr, 9);
  for (int band = 1; band <= 8; ++band) {
    const double x = 8 + (band - 1) * 52;
    PatternPtr ramp(cairo_pattern_create_linear(x, 0, x + 20, 0));
    addStop(ramp.get(), 0, mix(rgb(0), palette::kBands[static_cast<size_t>(band - 1)], 0.2));
    addStop(ramp.get(), 1, palette::kBands[static_cast<size_t>(band - 1)]);
    cairo_set_source(cr, ramp.get());
    cairo_rectangle(cr, x, map.height + 6, 20, 10);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.85, 0.85, 0.9);
    // Built in place: GCC 12 at -O3 sees a false overlap in "b" + string.
    std::string label = "b";
    label += std::to_string(band);
    showText(cr, x + 23, map.height + 15, label.c_str());
  }
  const char* names[4] = {"glow 0 (band 5)", "glow 1 (band 7)", "glow 2 (band 4)", "glow 3 (band 3)"};
  for (int channel = 0; channel < 4; ++channel) {
    const double x = 8 + channel * 104;
    setColour(cr, kGlowColours[channel]);
    cairo_rectangle(cr, x, map.height + 26, 10, 10);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.85, 0.85, 0.9);
    showText(cr, x + 14, map.height + 35, names[channel]);
  }
  return surface;
}

// The ticker as the player draws it: wave 4, start x 60, soft ends.
void drawTicker(Frame& frame, const Skin& skin, const std::string& text) {
  const Image& sheet = skin.picture("font_blk.tga");
  int x = 60;
  // The unsigned type keeps bytes of 128 and above from becoming negative glyph indices.
  for (unsigned char code : text) {
    const GlyphRect& glyph = skin.glyphs[code];
    if (x > 40 && x < 190) {
      int alpha = 256;
      // Fades over 16 columns at either end: x = 48 and x = 182 both give 128, half strength, and
      // x = 56 would reach the full 256.
      if (x < 56) alpha = (x - 40) * 256 / 16;
      if (x > 174) alpha = (190 - x) * 256 / 16;
      // The wave depends on screen position, not on the letter. At x = 60 the sine term is about
      // -2.2, cut to -2, which lifts the glyph two rows.
      const int offset = static_cast<int>(5.0 * std::sin(0.06 * x));
      blend(frame, sheet, false, glyph.x, glyph.y, glyph.width, glyph.height, x, kTickerTop + offset, alpha);
    }
    // Advances for hidden glyphs too, or the text would bunch up at the edge. Neighbouring glyph
    // cells overlap by 7 columns.
    x += glyph.width - 7;
  }
}

void knobs(Frame& frame, const Skin& skin) {
  const Image& slider = skin.picture("slider.tga");
  const Image& volume = skin.picture("volume.tga");
  blend(frame, slider, true, 0, 0, slider.width, slider.height, 93, kPositionKnobY, 255);
  blend(frame, volume, true, 0, 0, volume.width, volume.height, 165, kVolumeKnobY, 255);
}

void writeComposed(const Skin& skin, const std::filesystem::path& folder) {
  Frame frame = sceneFrame(skin.picture("cover.tga"));
  for (const ButtonPlace& place : kButtons) {
    const Image& image = skin.picture(std::string(place.file) + ".tga");
    // Takes the upper part of the button picture, starting at row 0; writeButtons sizes these
    // pictures as two such parts stacked.
    blend(frame, image, true, 0, 0, place.width, place.height, place.x, place.y, 256);
  }
  drawTicker(frame, skin, "Meadow at Night - Larkspur Waltz          ");
  knobs(frame, skin);
  savePng(onDesktop(frame, 2).get(), folder / "cover-composed.png");

  Frame resting = sceneFrame(skin.picture("cover.tga"));
  drawTicker(resting, skin, "Meadow at Night - Larkspur Waltz          ");
  knobs(resting, skin);
  savePng(onDesktop(resting, 1).get(), folder / "cover-playing.png");

  Frame closing = sceneFrame(skin.picture("postcover.tga"));
  const Image& credits = skin.picture("credits.tga");
  const int p = 150;  // scroll position in rows: the panel is full
  // Copies the 113 rows from p - 112 to p, here 38 to 150, so the credits picture must reach at
  // least row 150. At strength 220 an opaque pixel weighs 219 of 256 and the panel behind shows
  // through faintly.
  blend(closing, credits, true, 0, p - 112, credits.width, 113, static_cast<int>(kCreditsPanel.x),
        static_cast<int>(kCreditsPanel.y), 220);
  savePng(onDesktop(closing, 2).get(), folder / "closing-with-credits.png");
}

void writeButtons(const Skin& skin, const std::filesystem::path& folder) {
  constexpr int kScale = 3;
  SurfacePtr surface = makeSurface(760, 600);
  ContextPtr context = makeContext(surface.get());
  cairo_t* cr = context.get();
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.13);
  cairo_paint(cr);
  double x = 10;
  double y = 10;
  double rowHeight = 0;
  for (const ButtonPlace& place : kButtons) {
    SurfacePtr picture = onChecker(skin.picture(std::string(place.file) + ".tga"), kScale);
    const double w = place.width * kScale;
    const double h = place.height * 2 * kScale;
    // Starts a new row when the picture would pass x = 750, then moves down by the tallest picture
    // of the row just finished.
    if (x + w > 750) {
      x = 10;
      y += rowHeight + 10;
      rowHeight = 0;
    }
    cairo_set_source_surface(cr, picture.get(), x, y);
    cairo_paint(cr);
    x += w + 10;
    rowHeight = std::max(rowHeight, h);
  }
  const char* knobNames[2] = {"slider.tga", "volume.tga"};
  for (const char* name : knobNames) {
    // Knobs are shown at twice the buttons' enlargement and continue on the last row without a
    // wrap check.
    SurfacePtr picture = onChecker(skin.picture(name), kScale * 2);
    cairo_set_source_surface(cr, picture.get(), x, y);
    cairo_paint(cr);
    x += kKnobWidth * kScale * 2 + 10;
  }
  savePng(surface.get(), folder / "buttons.png");
}

}  // namespace

void writePreviews(const Skin& skin, const Fonts& fonts, const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  for (const char* name : {"cover", "coverover", "prelogo", "postcover", "postcoverover"}) {
    // The temporary surface lives until the end of the full expression, so the pointer from get()
    // stays valid while savePng runs.
    savePng(onDesktop(sceneFrame(skin.picture(std::string(name) + ".tga")), 1).get(), folder / (std::string(name) + ".png"));
  }
  for (const char* name : {"coverdata", "postcoverdata"}) {
    savePng(dataMapPicture(skin.picture(std::string(name) + ".tga"), fonts).get(), folder / (std::string(name) + ".png"));
  }
  savePng(onChecker(skin.picture("font_blk.tga"), 2).get(), folder / "font.png");
  savePng(onChecker(skin.picture("credits.tga"), 1).get(), folder / "credits.png");
  writeButtons(skin, folder);
  writeComposed(skin, folder);
  for (const auto& [name, image] : skin.extras) {
    // Drops the last four characters before adding ".png", which expects names with a three-letter
    // extension and its dot.
    savePng(onChecker(image, 4).get(), folder / (name.substr(0, name.size() - 4) + ".png"));
  }
}

}  // namespace larkspin::skin
