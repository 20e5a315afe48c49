// Feeds arbitrary bytes to the kit's reader of a disk maker's TGA pictures
// (any origin, run-length packets) and runs the checks a skin picture
// passes on what it reads; the picture it returns must be as large as it
// says.
#include "skin/PictureChecks.h"
#include "skin/PictureFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

using namespace larkspin::kit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string problem;
  const std::optional<Picture> picture = decodeTga(std::as_bytes(std::span(data, size)), problem);
  if (!picture) {
    if (problem.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  if (picture->pixels.size() != static_cast<size_t>(picture->width) * static_cast<size_t>(picture->height)) {
    std::abort();
  }
  for (const std::string_view name : {"b_stop", "coverdata", "credits"}) {
    (void)checkPicture(*findSlot(name), "fuzz.tga", *picture, {picture.operator->(), nullptr, nullptr});
  }
  return 0;
}
