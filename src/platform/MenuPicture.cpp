#include "platform/MenuPicture.h"

#include "visuals/CodePage.h"

#include <algorithm>
#include <array>

namespace larkspin {

namespace {

// Sizes in skin pixels.
constexpr int32_t kEdge = 1;        // the brass line around the plate
constexpr int32_t kPlateGap = 2;    // plate above the first row and below the last
constexpr int32_t kTextLeft = 9;    // from the edge to a label's first glyph cell
constexpr int32_t kTextRight = 11;  // from a label's last glyph cell to the edge
constexpr int32_t kBarInset = 1;    // plate left beside a lit row's bar
constexpr int32_t kMinWidth = 96;
constexpr int32_t kMaxWidth = 480;
// The skin's font is 24 pixels high; a font without glyphs for the labels
// (or none) keeps that row height.
constexpr int32_t kStandardRow = 24;
constexpr int32_t kMaxRow = 64;
// Each glyph cell carries a dark halo that the next one overlaps, as on the
// ticker: a glyph advances by its width less this. A space advances a few
// pixels more than on the ticker, where a tight gap reads well in a long
// running line but makes a two-word label look like one word.
constexpr int32_t kAdvanceTrim = 7;
constexpr int32_t kWordGap = 3;
constexpr size_t kMaxLabelBytes = 255;

// The skin's night sky: a plum plate darkening downwards, a brass edge, a
// violet band under the lit item.
constexpr uint32_t kBrass = 0xFFE6AA5Eu;
constexpr uint32_t kPlateTop = 0xFF2D2838u;
constexpr uint32_t kPlateBottom = 0xFF17141Fu;
constexpr uint32_t kPlateLight = 0xFF4A4160u;  // the plate's top row, catching the light
constexpr uint32_t kLitTop = 0xFF6A40B4u;
constexpr uint32_t kLitBottom = 0xFF4A2A88u;
constexpr uint32_t kLitLight = 0xFF9070D8u;

[[nodiscard]] int32_t advanceOf(const BitmapFont& font, char code) {
  return std::max(font.glyph(code).width - kAdvanceTrim, 0) + (code == ' ' ? kWordGap : 0);
}

// The label's width from its first glyph cell's left to its last one's right.
[[nodiscard]] int32_t labelWidth(const BitmapFont& font, std::string_view text) {
  if (text.empty()) return 0;
  int32_t width = 0;
  for (const char code : text) width += advanceOf(font, code);
  return width - advanceOf(font, text.back()) + std::max(font.glyph(text.back()).width, 0);
}

[[nodiscard]] uint32_t mixed(uint32_t from, uint32_t to, int32_t step, int32_t steps) {
  if (steps <= 1) return from;
  uint32_t out = 0xFF000000u;
  for (uint32_t shift = 0; shift < 24; shift += 8) {
    const auto a = static_cast<int32_t>((from >> shift) & 0xFFu);
    const auto b = static_cast<int32_t>((to >> shift) & 0xFFu);
    out |= static_cast<uint32_t>(a + (b - a) * step / (steps - 1)) << shift;
  }
  return out;
}

// Rows top to bottom of `area` (clipped to the surface), shaded from `top`
// to `bottom`.
void fillShaded(Surface& surface, PixelRect area, uint32_t top, uint32_t bottom) {
  const PixelRect clipped = intersection(area, {0, 0, surface.width(), surface.height()});
  if (clipped.empty()) return;
  for (int32_t y = clipped.top; y < clipped.bottom; ++y) {
    const uint32_t colour = mixed(top, bottom, y - area.top, area.height());
    const std::span<uint32_t> row = surface.row(y);
    std::fill(row.begin() + clipped.left, row.begin() + clipped.right, colour);
  }
}

void fill(Surface& surface, PixelRect area, uint32_t colour) { fillShaded(surface, area, colour, colour); }

// Rounds one corner by a pixel's step: the corner pixel and its two
// neighbours on the edge go, the pixel inside them takes the edge's colour.
void roundCorner(Surface& surface, int32_t x, int32_t y, int32_t inwardX, int32_t inwardY) {
  const std::array<std::array<int32_t, 2>, 3> cut{{{0, 0}, {inwardX, 0}, {0, inwardY}}};
  for (const auto& [dx, dy] : cut) surface.row(y + dy)[static_cast<size_t>(x + dx)] = 0;
  surface.row(y + inwardY)[static_cast<size_t>(x + inwardX)] = kBrass;
}

}  // namespace

MenuPicture::MenuPicture(std::span<const MenuItem> items, const BitmapFont* font) : font_(font) {
  int32_t widest = 0;
  int32_t tallest = 0;
  for (const MenuItem& menuItem : items) {
    Item item;
    item.id = menuItem.id;
    item.text.resize(kMaxLabelBytes);
    item.text.resize(toCodePage(menuItem.label, item.text));
    if (font_ != nullptr) {
      item.width = labelWidth(*font_, item.text);
      for (const char code : item.text) tallest = std::max(tallest, font_->glyph(code).height);
    }
    widest = std::max(widest, item.width);
    items_.push_back(std::move(item));
  }
  rowHeight_ = tallest > 0 ? std::min(tallest, kMaxRow) : kStandardRow;
  width_ = std::clamp(2 * kEdge + kTextLeft + widest + kTextRight, kMinWidth, kMaxWidth);
  height_ = 2 * (kEdge + kPlateGap) + static_cast<int32_t>(items_.size()) * rowHeight_;
  (void)surface_.makeBackBuffer(width_, height_);
}

PixelRect MenuPicture::itemRect(size_t index) const {
  const int32_t top = kEdge + kPlateGap + static_cast<int32_t>(index) * rowHeight_;
  return {kEdge, top, width_ - kEdge, top + rowHeight_};
}

int MenuPicture::itemAt(int32_t x, int32_t y) const {
  if (items_.empty() || x < kEdge || x >= width_ - kEdge || y < kEdge || y >= height_ - kEdge) return kNone;
  // The plate's gaps above the first row and below the last belong to them:
  // only the edge is outside every item.
  const int32_t row = (y - kEdge - kPlateGap) / rowHeight_;
  return std::clamp(row, 0, static_cast<int32_t>(items_.size()) - 1);
}

void MenuPicture::draw(int lit) {
  if (surface_.empty()) return;
  drawPlate();
  for (size_t i = 0; i < items_.size(); ++i) {
    const PixelRect row = itemRect(i);
    if (static_cast<int>(i) == lit) {
      const PixelRect bar{row.left + kBarInset, row.top, row.right - kBarInset, row.bottom};
      fillShaded(surface_, bar, kLitTop, kLitBottom);
      fill(surface_, {bar.left, bar.top, bar.right, bar.top + 1}, kLitLight);
    }
    drawLabel(items_[i], row.top);
  }
}

void MenuPicture::drawPlate() {
  fill(surface_, {0, 0, width_, height_}, kBrass);
  const PixelRect plate{kEdge, kEdge, width_ - kEdge, height_ - kEdge};
  fillShaded(surface_, plate, kPlateTop, kPlateBottom);
  fill(surface_, {plate.left, plate.top, plate.right, plate.top + 1}, kPlateLight);
  if (width_ < 4 || height_ < 4) return;
  roundCorner(surface_, 0, 0, 1, 1);
  roundCorner(surface_, width_ - 1, 0, -1, 1);
  roundCorner(surface_, 0, height_ - 1, 1, -1);
  roundCorner(surface_, width_ - 1, height_ - 1, -1, -1);
}

void MenuPicture::drawLabel(const Item& item, int32_t top) {
  if (font_ == nullptr) return;
  const int32_t right = width_ - kEdge;
  int32_t x = kEdge + kTextLeft;
  for (const char code : item.text) {
    // A label longer than the widest menu stops at the edge.
    if (x + font_->glyph(code).width > right) break;
    (void)font_->drawGlyph(surface_, x, top, code, kFullAlpha);
    x += advanceOf(*font_, code);
  }
}

}  // namespace larkspin
