/*
 * Appends skin images to a list and hands them out by checked index. loadImage reads the bytes and
 * leaves the decoding to addImage. A file that fails is reported through the status, while a bad
 * index throws.
 */
#include "gfx/SkinCanvas.h"

#include "vfs/VirtualFileSystem.h"

#include <stdexcept>
#include <string>

namespace larkspin {

ImageLoadResult SkinCanvas::loadImage(VirtualFileSystem& files, std::string_view name, bool premultiply) {
  const auto bytes = files.readWholeFile(name);
  if (!bytes) {
    // Keep indices equal to load order: the failed image still takes a place.
    images_.push_back(std::make_unique<Surface>());
    return ImageLoadResult{imageCount() - 1, ImageStatus::Unreadable};
  }
  return addImage(*bytes, premultiply);
}

ImageLoadResult SkinCanvas::addImage(std::span<const std::byte> file, bool premultiply) {
  // Taken before the append, when the count equals the new surface's position.
  const int32_t index = imageCount();
  auto& surface = images_.emplace_back(std::make_unique<Surface>());
  return ImageLoadResult{index, surface->loadTga(file, premultiply)};
}

Surface& SkinCanvas::image(int32_t index) {
  if (index < 0 || index >= imageCount()) {
    throw std::out_of_range("SkinCanvas::image: index " + std::to_string(index) + " is not a loaded image (" +
                            std::to_string(imageCount()) + " loaded)");
  }
  return *images_[static_cast<size_t>(index)];
}

const Surface& SkinCanvas::image(int32_t index) const {
  // Shares the range check with the overload above; that one changes nothing, and the result is
  // const again on return.
  return const_cast<SkinCanvas*>(this)->image(index);
}

}  // namespace larkspin
