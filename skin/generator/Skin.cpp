/*
 * Builds the whole skin in memory as named images and stores it on disk in a separate step.
 * makeSkin draws the glyph sheet, covers, data maps, buttons, knobs and credits, appending each
 * image under its file name; picture() searches by that name and writeSkin uses it as the path.
 * Each Night is made once and passed to the painters and to the data map alike, so that stars and
 * spikes sit at the same places in a picture and in its map.
 */
#include "Skin.h"

#include "Controls.h"
#include "Credits.h"
#include "DataMaps.h"
#include "Icons.h"
#include "Layout.h"
#include "Logo.h"
#include "Scenes.h"

#include <stdexcept>

namespace larkspin::skin {

namespace {

// A button image: the lit picture above the pressed one, both drawn by the
// same code as the cover's resting look, shifted to the button's corner.
Image buttonImage(const Fonts& fonts, const ButtonPlace& place) {
  // Both looks share one surface. A 40 by 20 button gets a 40 by 40 image, lit in rows 0 to 19 and
  // pressed in rows 20 to 39.
  SurfacePtr surface = makeSurface(place.width, place.height * 2);
  ContextPtr context = makeContext(surface.get());
  cairo_t* cr = context.get();
  for (const auto& [look, top] : {std::pair{Look::Lit, 0}, std::pair{Look::Pressed, place.height}}) {
    // The clip and shift of one pass must end with it. Cairo clips only ever shrink, so a clip
    // left over from the lit half would leave the pressed half empty.
    SavedState state(cr);
    cairo_rectangle(cr, 0, top, place.width, place.height);
    cairo_clip(cr);
    // drawControl works in cover coordinates, so the origin moves instead of the control. With
    // place.y 200 and height 20, the pressed pass shifts by 20 - 200 = -180, and cover row 200
    // lands on row 20.
    cairo_translate(cr, -place.x, top - place.y);
    drawControl(cr, fonts, place.control, look);
  }
  return imageFromSurface(surface.get());
}

Image knobImage(bool volume) {
  SurfacePtr surface = makeSurface(kKnobWidth, kKnobHeight);
  ContextPtr context = makeContext(surface.get());
  drawKnob(context.get(), 0, 0, volume);
  return imageFromSurface(surface.get());
}

}  // namespace

// Returns a reference into `pictures`, so it holds only while the Skin lives and that list is
// unchanged. An unknown name throws, and the `extras` are not searched.
const Image& Skin::picture(const std::string& name) const {
  for (const auto& [file, image] : pictures) {
    if (file == name) return image;
  }
  throw std::out_of_range("no picture " + name);
}

Skin makeSkin(const Fonts& fonts, const std::filesystem::path& creditsSource) {
  Skin skin;
  GlyphSheet font = makeGlyphSheet(fonts);
  skin.glyphs = font.table;
  skin.pictures.emplace_back("font_blk.tga", std::move(font.sheet));

  const Night front = frontNight();
  const Night back = backNight();
  skin.pictures.emplace_back("cover.tga", imageFromSurface(paintCover(fonts, front, Look::Rest).get()));
  skin.pictures.emplace_back("coverover.tga", imageFromSurface(paintCover(fonts, front, Look::Lit).get()));
  skin.pictures.emplace_back("coverdata.tga", coverDataMap(front));
  skin.pictures.emplace_back("prelogo.tga", makeLogo(fonts));
  skin.pictures.emplace_back("postcover.tga", imageFromSurface(paintPostcover(fonts, back, Look::Rest).get()));
  skin.pictures.emplace_back("postcoverover.tga", imageFromSurface(paintPostcover(fonts, back, Look::Lit).get()));
  skin.pictures.emplace_back("postcoverdata.tga", postcoverDataMap(back));
  // File names come from the button table, so an entry added to kButtons gets its picture without
  // a change here.
  for (const ButtonPlace& place : kButtons) {
    skin.pictures.emplace_back(std::string(place.file) + ".tga", buttonImage(fonts, place));
  }
  skin.pictures.emplace_back("slider.tga", knobImage(false));
  skin.pictures.emplace_back("volume.tga", knobImage(true));
  skin.pictures.emplace_back("credits.tga", makeCredits(fonts, creditsSource));

  for (int size : {48, 32, 16}) skin.extras.emplace_back("icon_" + std::to_string(size) + ".tga", makeIcon(size));
  skin.extras.emplace_back("cursor_hand.tga", makeHandCursor());
  return skin;
}

void writeSkin(const Skin& skin, const std::filesystem::path& dataFolder, const std::filesystem::path& extraFolder) {
  // An output stream does not create missing folders, so both must exist before the first write.
  // Folders already there are left as they are.
  std::filesystem::create_directories(dataFolder);
  std::filesystem::create_directories(extraFolder);
  writeBytes(dataFolder / "font_blk.afn", encodeGlyphTable(skin.glyphs, kSheetWidth, kSheetHeight));
  for (const auto& [name, image] : skin.pictures) writeTga(dataFolder / name, image);
  for (const auto& [name, image] : skin.extras) writeTga(extraFolder / name, image);
}

}  // namespace larkspin::skin
