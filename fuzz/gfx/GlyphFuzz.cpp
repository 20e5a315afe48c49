// Feeds arbitrary bytes to the glyph-table reader, then draws every code
// from a small sheet into a small frame at positions all around it, so any
// rectangle the table holds (negative, huge, off the sheet) gets drawn.
#include "gfx/BitmapFont.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

using namespace larkspin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto bytes = std::as_bytes(std::span(data, size));
  BitmapFont font;
  const bool loaded = font.loadGlyphTable(bytes);
  if (loaded != (size >= kGlyphTableSize)) std::abort();

  Surface sheet, frame;
  if (!sheet.makeBackBuffer(64, 48) || !frame.makeBackBuffer(50, 30)) std::abort();
  for (size_t i = 0; i < sheet.pixels().size(); ++i) sheet.pixels()[i] = static_cast<uint32_t>(i * 2654435761u);
  font.setSheet(&sheet);
  for (int code = 0; code < 256; ++code) {
    const int32_t x = (code * 7) % 80 - 15;
    const int32_t y = (code * 3) % 50 - 10;
    const int32_t width = font.drawGlyph(frame, x, y, static_cast<char>(code), code + 1);
    if (width != font.glyph(static_cast<char>(code)).width) std::abort();
  }
  return 0;
}
