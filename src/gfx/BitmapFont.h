// Single characters drawn from a glyph sheet with the alpha blend.
//
// The glyph table (".afn") is 4108 bytes, all numbers int32 little-endian:
// the tag "AFGN", the sheet's width and height (neither is read), then 256
// records x, y, width, height in character-code order. Codes are single bytes
// of the text, taken as unsigned.
#pragma once

#include "gfx/Blit.h"
#include "gfx/Surface.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace larkspin {

class VirtualFileSystem;

struct GlyphRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

inline constexpr size_t kGlyphCount = 256;
inline constexpr size_t kGlyphRecordsOffset = 12;
inline constexpr size_t kGlyphTableSize = kGlyphRecordsOffset + kGlyphCount * 16;  // 4108

class BitmapFont {
 public:
  BitmapFont() = default;
  BitmapFont(const BitmapFont&) = delete;
  BitmapFont& operator=(const BitmapFont&) = delete;

  // Copies the 256 records that start at byte 12. A table shorter than 4108
  // bytes is refused (false) and the records stay as they were. Rectangles
  // are taken as stored; drawGlyph clips them to the sheet.
  [[nodiscard]] bool loadGlyphTable(std::span<const std::byte> file);
  // loadGlyphTable over a file opened through the file layer; false when it
  // cannot be read whole.
  [[nodiscard]] bool loadGlyphFile(VirtualFileSystem& files, std::string_view name);

  // The glyph sheet (not owned; in the player, image 0 of the canvas, loaded
  // without premultiplication). It must outlive its use here.
  void setSheet(const Surface* sheet) { sheet_ = sheet; }
  [[nodiscard]] const Surface* sheet() const { return sheet_; }

  [[nodiscard]] const GlyphRect& glyph(char code) const { return glyphs_[static_cast<unsigned char>(code)]; }

  // Blends the glyph of `code` with its top-left corner at (x, y) of a
  // destination of destinationWidth x destinationHeight pixels, at global
  // alpha `alpha` (0..256). Returns the glyph's width as the table gives it,
  // from which callers derive their advance. Without a sheet nothing is drawn;
  // parts of a rectangle outside the sheet or the destination are skipped.
  int32_t drawGlyph(std::span<uint32_t> destination, int32_t destinationWidth, int32_t destinationHeight, int32_t x,
                    int32_t y, char code, int32_t alpha) const;
  int32_t drawGlyph(Surface& destination, int32_t x, int32_t y, char code, int32_t alpha) const {
    return drawGlyph(destination.pixels(), destination.width(), destination.height(), x, y, code, alpha);
  }
  // The blit drawGlyph performs, to be drawn later; one that draws nothing
  // without a sheet.
  [[nodiscard]] BlitRequest glyphBlit(std::span<uint32_t> destination, int32_t destinationWidth,
                                      int32_t destinationHeight, int32_t x, int32_t y, char code,
                                      int32_t alpha) const;

 private:
  const Surface* sheet_ = nullptr;
  std::array<GlyphRect, kGlyphCount> glyphs_{};
};

}  // namespace larkspin
