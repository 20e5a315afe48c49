// The player's pop-up menu as a picture in skin pixels, for a backend that
// draws its own menus (X11): the labels in the skin's bitmap font, blended
// with the one blend, on the skin's night-sky plate with a brass edge. The
// picture is laid out once from the items and redrawn with one item lit;
// it says which item lies under a point. The backend shows the pixels
// (enlarged by a whole factor where the desktop is drawn larger) and maps
// the pointer back; nothing here knows a window system.
//
// Pixels are the player's (0xAARRGGBB, see gfx/Surface.h) and already
// premultiplied: the plate is opaque, the rounded corners' cut pixels are
// 0 (a shaped window leaves them out, a composited one shows through).
#pragma once

#include "gfx/BitmapFont.h"
#include "gfx/Surface.h"
#include "platform/Platform.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace larkspin {

class MenuPicture {
 public:
  // No item lit.
  static constexpr int kNone = -1;

  // Lays `items` out in `font` (null: the labels take no room and are not
  // drawn). The font, and its sheet, are read again by draw() and must
  // outlive the picture. Labels are UTF-8, shown in the font's code page.
  MenuPicture(std::span<const MenuItem> items, const BitmapFont* font);
  MenuPicture(const MenuPicture&) = delete;
  MenuPicture& operator=(const MenuPicture&) = delete;

  [[nodiscard]] int32_t width() const { return width_; }
  [[nodiscard]] int32_t height() const { return height_; }
  [[nodiscard]] size_t itemCount() const { return items_.size(); }
  [[nodiscard]] uint32_t itemId(size_t index) const { return items_[index].id; }

  // The band of item `index` (the part a click on it may land on): the
  // whole width inside the edge, one row of the font high.
  [[nodiscard]] PixelRect itemRect(size_t index) const;
  // The item under (x, y) in picture pixels; kNone on the edge, outside the
  // picture or for a menu of no items.
  [[nodiscard]] int itemAt(int32_t x, int32_t y) const;

  // Draws the whole menu with item `lit` lit (kNone, or any index outside
  // the items, for none).
  void draw(int lit);
  // The picture draw() made; all 0 before the first draw.
  [[nodiscard]] PixelView pixels() const { return {surface_.pixels(), surface_.width(), surface_.height()}; }

 private:
  struct Item {
    uint32_t id = 0;
    std::string text;  // in the font's code page
    int32_t width = 0;
  };

  void drawPlate();
  void drawLabel(const Item& item, int32_t top);

  const BitmapFont* font_ = nullptr;
  std::vector<Item> items_;
  int32_t rowHeight_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  Surface surface_;
};

}  // namespace larkspin
