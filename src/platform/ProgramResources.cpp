/*
 * Turns picture files linked into the program into Surfaces. Both public functions pass the bytes
 * between two linker symbols to decode, which works afresh on every call. A picture that cannot be
 * read becomes a cleared Surface: programIcons drops it, handCursorPicture returns it as it is.
 */
#include "platform/ProgramResources.h"

#include <array>
#include <cstddef>
#include <span>

// Each pair bounds one file; the end symbol lies one past its last byte, so the two form a span
// directly.
extern "C" const std::byte larkspin_icon_48_begin[];
extern "C" const std::byte larkspin_icon_48_end[];
extern "C" const std::byte larkspin_icon_32_begin[];
extern "C" const std::byte larkspin_icon_32_end[];
extern "C" const std::byte larkspin_icon_16_begin[];
extern "C" const std::byte larkspin_icon_16_end[];
extern "C" const std::byte larkspin_cursor_hand_begin[];
extern "C" const std::byte larkspin_cursor_hand_end[];

namespace larkspin {

namespace {

[[nodiscard]] Surface decode(std::span<const std::byte> file) {
  Surface picture;
  if (picture.loadTga(file, false) != ImageStatus::Loaded) picture.destroy();
  return picture;
}

}  // namespace

std::vector<Surface> programIcons() {
  const std::array<std::span<const std::byte>, 3> files{{
      {larkspin_icon_48_begin, larkspin_icon_48_end},
      {larkspin_icon_32_begin, larkspin_icon_32_end},
      {larkspin_icon_16_begin, larkspin_icon_16_end},
  }};
  std::vector<Surface> icons;
  for (const auto& file : files) {
    Surface icon = decode(file);
    if (!icon.empty()) icons.push_back(std::move(icon));
  }
  return icons;
}

Surface handCursorPicture() { return decode({larkspin_cursor_hand_begin, larkspin_cursor_hand_end}); }

}  // namespace larkspin
