// The skin, in load order: the glyph table, then 22 images whose list index
// is their place in this table, each button registered right after its
// image.
#include "app/PlayerApp.h"

#include "gfx/ImageStatus.h"

#include <array>
#include <string_view>

namespace larkspin {

namespace {

// Decides where loadSkin puts a loaded image: the font's sheet, a picture pointer of PlayerApp, or
// a button of the canvas.
enum class SkinRole { FontSheet, Picture, Button };

// The id is a PlayerCommand value, since onRelease hands the pressed button's id to runCommand. 0
// is taken: hitTest gives it where no button is hit, and a press there drags the window.
struct ButtonPlace {
  int32_t id = 0;
  int32_t x = 0;
  int32_t y = 0;
  // Letter keys have their upper-case ASCII code as virtual-key code, so the table can write 'X'.
  int32_t hotkey = 0;  // virtual-key code; 0 for none
};

struct SkinImage {
  std::string_view path;
  bool premultiply = true;
  SkinRole role = SkinRole::Picture;
  // A Picture entry needs it, because loadSkin writes through it unconditionally.
  const Surface* PlayerApp::*field = nullptr;  // Picture only
  ButtonPlace button;                           // Button only
};

constexpr std::string_view kGlyphTable = "data/font_blk.afn";

// Keep the count in step with the rows: too many do not compile, and too few leave entries with an
// empty path that loadSkin would still try to load.
constexpr std::array<SkinImage, 22> kSkinImages = {{
    {"data/font_blk.tga", false, SkinRole::FontSheet, nullptr, {}},
    {"data/cover.tga", true, SkinRole::Picture, &PlayerApp::coverImage, {}},
    {"data/coverover.tga", true, SkinRole::Picture, &PlayerApp::coverOverImage, {}},
    {"data/coverdata.tga", false, SkinRole::Picture, &PlayerApp::coverDataImage, {}},
    {"data/prelogo.tga", true, SkinRole::Picture, &PlayerApp::prelogoImage, {}},
    {"data/postcover.tga", true, SkinRole::Picture, &PlayerApp::postcoverImage, {}},
    {"data/postcoverover.tga", true, SkinRole::Picture, &PlayerApp::postcoverOverImage, {}},
    {"data/postcoverdata.tga", false, SkinRole::Picture, &PlayerApp::postcoverDataImage, {}},
    {"data/b_play.tga", true, SkinRole::Button, nullptr, {1, 121, 181, 'X'}},
    {"data/b_pause.tga", true, SkinRole::Button, nullptr, {3, 163, 172, 'C'}},
    {"data/b_stop.tga", true, SkinRole::Button, nullptr, {2, 183, 152, 'V'}},
    {"data/b_next.tga", true, SkinRole::Button, nullptr, {4, 95, 178, 'B'}},
    {"data/b_prev.tga", true, SkinRole::Button, nullptr, {5, 69, 178, 'Z'}},
    {"data/b_slider.tga", true, SkinRole::Button, nullptr, {9, 56, 171, 0}},
    {"data/b_volume.tga", true, SkinRole::Button, nullptr, {10, 129, 132, 0}},
    {"data/b_min.tga", true, SkinRole::Button, nullptr, {6, 119, 19, 0}},
    {"data/b_max.tga", true, SkinRole::Button, nullptr, {7, 129, 19, 0}},
    {"data/b_close.tga", true, SkinRole::Button, nullptr, {8, 139, 19, 0}},
    {"data/b_link.tga", true, SkinRole::Button, nullptr, {11, 162, 44, 0}},
    {"data/slider.tga", true, SkinRole::Picture, &PlayerApp::sliderImage, {}},
    {"data/volume.tga", true, SkinRole::Picture, &PlayerApp::volumeImage, {}},
    {"data/credits.tga", true, SkinRole::Picture, &PlayerApp::creditsImage, {}},
}};

}  // namespace

// Fills a fresh canvas, the font and the picture pointers, and stops at the first file that fails.
// The result then names that file, while whatever was loaded before it stays in place.
RunResult PlayerApp::loadSkin() {
  canvas = std::make_unique<SkinCanvas>();
  identity = readDiskIdentity(files_);
  if (!font.loadGlyphFile(files_, kGlyphTable)) return {RunOutcome::SkinMissing, std::string(kGlyphTable)};
  for (const SkinImage& entry : kSkinImages) {
    const ImageLoadResult loaded = canvas->loadImage(files_, entry.path, entry.premultiply);
    if (!loaded.ok()) {
      return {RunOutcome::SkinMissing, std::string(entry.path) + " (" + std::string(describe(loaded.status)) + ")"};
    }
    // The address is kept by the font or a picture pointer after this call, so the canvas must
    // outlive their use and must not move an image when later ones are loaded.
    const Surface& image = canvas->image(loaded.index);
    switch (entry.role) {
      case SkinRole::FontSheet: font.setSheet(&image); break;
      case SkinRole::Picture: this->*entry.field = &image; break;
      case SkinRole::Button:
        // The list index ties the button to the image just loaded: b_play.tga, at index 8, becomes
        // button 1 at 121, 181 with the key 'X'.
        canvas->registerButton(entry.button.id, loaded.index, entry.button.x, entry.button.y, entry.button.hotkey);
        break;
    }
  }
  return {};
}

}  // namespace larkspin
