// Larkspin's entry point. This release mounts the skin it carries and
// checks it; the window, the visuals and playback are not built yet.
#include "platform/EmbeddedArchive.h"
#include "vfs/PakFormat.h"
#include "vfs/VirtualFileSystem.h"

#include <cstdio>

namespace {

// Every file of the skin, as the player loads it.
constexpr const char* kSkinFiles[] = {
    "data/font_blk.afn", "data/font_blk.tga",  "data/cover.tga",     "data/coverover.tga", "data/coverdata.tga",
    "data/prelogo.tga",  "data/postcover.tga", "data/postcoverover.tga", "data/postcoverdata.tga",
    "data/b_play.tga",   "data/b_pause.tga",   "data/b_stop.tga",    "data/b_next.tga",    "data/b_prev.tga",
    "data/b_slider.tga", "data/b_volume.tga",  "data/b_min.tga",     "data/b_max.tga",     "data/b_close.tga",
    "data/b_link.tga",   "data/slider.tga",    "data/volume.tga",    "data/credits.tga",
};

}  // namespace

int main() {
  larkspin::PakFormat pakFormat;
  larkspin::VirtualFileSystem files;
  files.registerFormat(pakFormat);
  const auto archive = larkspin::embeddedArchive();
  if (archive.empty()) {
    larkspin::printNotice("data.pak not found", "ERROR");
    return 0;
  }
  files.mountByExtension("data.pak", archive);
  int found = 0;
  for (const char* name : kSkinFiles) {
    const int handle = files.open(name);
    if (handle != 0 && files.size(handle) > 0) ++found;
    else std::fprintf(stderr, "larkspin: skin file %s is missing\n", name);
    files.close(handle);
  }
  std::printf("Larkspin: embedded skin of %zu bytes, %d of %zu files present.\n", archive.size(), found,
              std::size(kSkinFiles));
  std::printf("Not built yet: the window, the visuals and playback. Nothing plays in this release.\n");
  files.unmountAll();
  return found == static_cast<int>(std::size(kSkinFiles)) ? 0 : 1;
}
