/*
 * Hands out the bytes between two linker-resolved symbols when LARKSPIN_DATA_PAK is defined, and
 * an empty span otherwise.
 */
#include "platform/EmbeddedArchive.h"

#ifdef LARKSPIN_DATA_PAK
extern "C" const std::byte larkspin_data_pak_begin[];
extern "C" const std::byte larkspin_data_pak_end[];
#endif

namespace larkspin {

std::span<const std::byte> embeddedArchive() {
#ifdef LARKSPIN_DATA_PAK
  return {larkspin_data_pak_begin, larkspin_data_pak_end};
#else
  return {};
#endif
}

}  // namespace larkspin
