/*
 * Turns lines of credits text into one picture of fixed width and fitting height. A first pass
 * converts, wraps and places the text; only when the height is known and within the limit is the
 * picture made and the glyphs blended in by a second pass. Wrapping and centring take their widths
 * from the same CreditsLayout, so a line measured as fitting is also centred by that width.
 */
#include "skin/CreditsPicture.h"

#include "gfx/BitmapFont.h"
#include "gfx/ImageStatus.h"
#include "visuals/CodePage.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace larkspin::kit {

namespace {

constexpr int32_t kMargin = 6;
constexpr int32_t kAdvanceTrim = 7;  // glyphs overlap by their halo, as in the ticker
constexpr int32_t kLineGap = -2;     // halos overlap between lines too
constexpr int32_t kTopMargin = 4;

// The buffer starts as long as the UTF-8 text, then shrinks to the length toCodePage returns.
[[nodiscard]] std::string toFontText(const std::string& utf8) {
  std::string text(utf8.size(), '\0');
  text.resize(toCodePage(utf8, text));
  return text;
}

class CreditsLayout {
 public:
  explicit CreditsLayout(const BitmapFont& font) : font_(font) {}

  [[nodiscard]] int64_t advance(char code) const { return int64_t{font_.glyph(code).width} - kAdvanceTrim; }
  [[nodiscard]] int64_t widthOf(const std::string& text) const {
    // The last glyph is not overlapped, so its trim is added back: three glyphs 20 wide take 7 + 3
    // * 13 = 46 pixels, the same as 13 + 13 + 20.
    int64_t width = kAdvanceTrim;
    for (const char code : text) width += advance(code);
    return width;
  }

  // The lines of one paragraph that fit `room` pixels.
  [[nodiscard]] std::vector<std::string> wrap(const std::string& paragraph, int32_t room) const {
    std::vector<std::string> lines;
    std::string line;
    size_t start = 0;
    while (start < paragraph.size()) {
      const size_t end = std::min(paragraph.find(' ', start), paragraph.size());
      const std::string word = paragraph.substr(start, end - start);
      start = end + 1;
      // Runs of blanks give empty words; skipping them leaves one blank between words and none at
      // a line's ends.
      if (word.empty()) continue;
      const std::string longer = line.empty() ? word : line + ' ' + word;
      if (widthOf(longer) <= room) {
        line = longer;
        continue;
      }
      if (!line.empty()) lines.push_back(line);
      line.clear();
      for (const char code : word) {  // a word too wide for any line is broken
        // The test for an empty line lets a single glyph wider than `room` stand alone instead of
        // pushing an empty line. The last piece of a broken word stays in `line`, where the next
        // word may join it.
        if (!line.empty() && widthOf(line + code) > room) lines.push_back(std::exchange(line, {}));
        line += code;
      }
    }
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
  }

 private:
  // Held by reference: the font must outlive the layout.
  const BitmapFont& font_;
};

// Lays a straight-alpha pixel over another.
[[nodiscard]] uint32_t over(uint32_t top, uint32_t bottom) {
  const uint32_t ta = alphaOf(top);
  // The bottom counts only as far as the top lets it through. Red 200 at alpha 128 over opaque red
  // 100: ba = 127, alpha = 255, and (200 * 128 + 100 * 127 + 127) / 255 gives 150.
  const uint32_t ba = alphaOf(bottom) * (255 - ta) / 255;
  const uint32_t alpha = ta + ba;
  // Both pixels are fully transparent; mixing would divide by zero.
  if (alpha == 0) return 0;
  const auto mix = [&](uint32_t t, uint32_t b) { return (t * ta + b * ba + alpha / 2) / alpha; };
  return pixelOf(mix(redOf(top), redOf(bottom)), mix(greenOf(top), greenOf(bottom)), mix(blueOf(top), blueOf(bottom)),
                 alpha);
}

// Blends rather than copies, because neighbouring glyphs overlap. The bounds are offsets within
// the glyph: at left = -5 drawing starts at its column 5. A glyph wholly outside gives an end at
// or before the start, and nothing is drawn.
void drawGlyph(Picture& target, const Picture& sheet, const GlyphRect& glyph, int32_t left, int32_t top) {
  // Only the part of the glyph inside both the sheet and the target.
  const int64_t firstX = std::max<int64_t>({0, -int64_t{glyph.x}, -int64_t{left}});
  const int64_t firstY = std::max<int64_t>({0, -int64_t{glyph.y}, -int64_t{top}});
  const int64_t endX = std::min<int64_t>({glyph.width, int64_t{sheet.width} - glyph.x, int64_t{target.width} - left});
  const int64_t endY = std::min<int64_t>({glyph.height, int64_t{sheet.height} - glyph.y, int64_t{target.height} - top});
  for (int64_t y = firstY; y < endY; ++y) {
    for (int64_t x = firstX; x < endX; ++x) {
      uint32_t& pixel = target.at(static_cast<int32_t>(left + x), static_cast<int32_t>(top + y));
      pixel = over(sheet.at(static_cast<int32_t>(glyph.x + x), static_cast<int32_t>(glyph.y + y)), pixel);
    }
  }
}

}  // namespace

std::optional<Picture> renderCredits(std::span<const std::string> lines, const Picture& fontSheet,
                                     std::span<const std::byte> glyphTable, std::string& problem) {
  BitmapFont font;
  if (!font.loadGlyphTable(glyphTable)) {
    problem = "the font's glyph table (font_blk.afn) cannot be read";
    return std::nullopt;
  }
  const int32_t lineHeight = font.glyph('A').height;
  // At least 1, so that each line moves down even with a very low font.
  const int32_t lineAdvance = std::max(1, lineHeight + kLineGap);
  const CreditsLayout layout(font);
  struct Placed {
    std::string text;
    int32_t top = 0;
  };
  std::vector<Placed> placed;
  int32_t y = kTopMargin;
  for (const std::string& line : lines) {
    const std::string text = toFontText(line);
    // A blank line draws nothing and only adds half a line of space.
    if (text.find_first_not_of(' ') == std::string::npos) {
      y += lineAdvance / 2;
      continue;
    }
    for (std::string& part : layout.wrap(text, kCreditsWidth - 2 * kMargin)) {
      placed.push_back({std::move(part), y});
      y += lineAdvance;
    }
  }
  // The last line needs its full height, not its advance. For glyphs 20 high the advance is 18;
  // two lines leave y at 40, and 40 - 18 + 20 + 4 = 46 ends 4 pixels below the second line, which
  // spans 22 to 42.
  const int32_t height = std::max(1, y - lineAdvance + lineHeight + kTopMargin);
  // Checked before the picture is made, so an overlong text does not allocate it.
  if (height > kMaxImageSide) {
    problem = "the credits text makes a picture " + std::to_string(height) + " pixels tall; at most " +
              std::to_string(kMaxImageSide) + " are shown";
    return std::nullopt;
  }
  Picture picture(kCreditsWidth, height);
  for (const Placed& line : placed) {
    int64_t x = (kCreditsWidth - layout.widthOf(line.text)) / 2;
    for (const char code : line.text) {
      // Passes over glyphs that start a picture's width or more outside, which also keeps the
      // narrowing cast lossless; drawGlyph clips the rest.
      if (x > -kCreditsWidth && x < kCreditsWidth)
        drawGlyph(picture, fontSheet, font.glyph(code), static_cast<int32_t>(x), line.top);
      x += layout.advance(code);
    }
  }
  return picture;
}

}  // namespace larkspin::kit
