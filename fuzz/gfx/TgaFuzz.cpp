// Feeds arbitrary bytes to the TGA reader as a skin image, then uses the
// picture the way the player does: blended over a small back buffer at an
// offset taken from the header bytes the reader ignores, and registered as a
// button that is hit-tested and drawn.
#include "gfx/Blit.h"
#include "gfx/SkinCanvas.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

using namespace larkspin;

namespace {

int32_t signedByte(std::span<const std::byte> bytes, size_t index) {
  return index < bytes.size() ? static_cast<int8_t>(std::to_integer<uint8_t>(bytes[index])) : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto bytes = std::as_bytes(std::span(data, size));
  SkinCanvas canvas;
  if (!canvas.makeBackBuffer(37, 23)) std::abort();
  for (const bool premultiply : {false, true}) {
    const ImageLoadResult loaded = canvas.addImage(bytes, premultiply);
    const Surface& image = canvas.image(loaded.index);
    if (loaded.ok()) {
      const auto count = static_cast<size_t>(image.width()) * static_cast<size_t>(image.height());
      if (image.pixels().size() != count || size < 18 + 4 * count) std::abort();
    } else if (!image.empty()) {
      std::abort();
    }

    BlitRequest request = blitRequest(canvas.backBuffer(), image);
    request.alpha = signedByte(bytes, 0) * 3;
    request.destinationX = signedByte(bytes, 1);
    request.destinationY = signedByte(bytes, 3);
    request.sourceX = signedByte(bytes, 4);
    request.sourceY = signedByte(bytes, 5);
    request.width = image.width() + signedByte(bytes, 6);
    request.height = image.height() + signedByte(bytes, 7);
    blendBlit(request);

    canvas.registerButton(loaded.index + 1, loaded.index, signedByte(bytes, 8), signedByte(bytes, 9), 88);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{5, 3}, std::pair{36, 22}, std::pair{-1, 40}}) {
      (void)canvas.hitTest(x, y);
      canvas.setCapturing(x == 5);
      canvas.setCapturedButtonId(x == 5 ? loaded.index + 1 : 0);
      canvas.updateButtons(x, y);
    }
    (void)canvas.hotkeyButton(88);
    canvas.updateButtons(1, 1);
  }
  return 0;
}
