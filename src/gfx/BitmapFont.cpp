/*
 * Reads a table of glyph rectangles and turns a character code into an alpha blend from the glyph
 * sheet. Loading fills only the rectangles; the sheet is set separately, so the two may happen in
 * either order. drawGlyph takes its blit from glyphBlit, so a glyph drawn at once and one recorded
 * for later are built the same way.
 */
#include "gfx/BitmapFont.h"

#include "gfx/Blit.h"
#include "vfs/VirtualFileSystem.h"

namespace larkspin {
namespace {

// Puts the number together byte by byte, so neither the host's byte order nor the alignment of p
// matters. Bytes FE FF FF FF give -2.
int32_t readI32(const std::byte* p) {
  const uint32_t value = std::to_integer<uint32_t>(p[0]) | (std::to_integer<uint32_t>(p[1]) << 8) |
                         (std::to_integer<uint32_t>(p[2]) << 16) | (std::to_integer<uint32_t>(p[3]) << 24);
  return static_cast<int32_t>(value);
}

}  // namespace

bool BitmapFont::loadGlyphTable(std::span<const std::byte> file) {
  // This one check covers each read below: the last record ends at 12 + 256 * 16 = 4108. Bytes
  // after that are ignored.
  if (file.size() < kGlyphTableSize) return false;
  const std::byte* record = file.data() + kGlyphRecordsOffset;
  for (GlyphRect& glyph : glyphs_) {
    glyph = GlyphRect{readI32(record), readI32(record + 4), readI32(record + 8), readI32(record + 12)};
    record += 16;
  }
  return true;
}

bool BitmapFont::loadGlyphFile(VirtualFileSystem& files, std::string_view name) {
  const auto bytes = files.readWholeFile(name);
  return bytes && loadGlyphTable(*bytes);
}

int32_t BitmapFont::drawGlyph(std::span<uint32_t> destination, int32_t destinationWidth, int32_t destinationHeight,
                              int32_t x, int32_t y, char code, int32_t alpha) const {
  if (sheet_ != nullptr) blendBlit(glyphBlit(destination, destinationWidth, destinationHeight, x, y, code, alpha));
  return glyph(code).width;
}

BlitRequest BitmapFont::glyphBlit(std::span<uint32_t> destination, int32_t destinationWidth, int32_t destinationHeight,
                                  int32_t x, int32_t y, char code, int32_t alpha) const {
  const GlyphRect& rect = glyph(code);
  BlitRequest request;
  // The default request has width and height 0, so blendBlit clips it to nothing.
  if (sheet_ == nullptr) return request;
  request.alpha = alpha;
  request.destinationX = x;
  request.destinationY = y;
  request.sourceX = rect.x;
  request.sourceY = rect.y;
  request.width = rect.width;
  request.height = rect.height;
  request.destinationPixels = destination;
  request.destinationWidth = destinationWidth;
  request.destinationHeight = destinationHeight;
  request.sourcePixels = sheet_->pixels();
  request.sourceWidth = sheet_->width();
  request.sourceHeight = sheet_->height();
  return request;
}

}  // namespace larkspin
