// The skin archive the player shows: the one larkspin-kit disk carried into
// this copy of the program (CarriedArchive.h), found before the one built
// in at build time (EmbeddedArchive.h).
#pragma once

#include "platform/CarriedArchive.h"

#include <cstddef>
#include <span>

namespace larkspin {

struct SkinArchiveChoice {
  std::span<const std::byte> bytes;  // empty when there is neither
  // Found: `bytes` is the carried archive. Damaged: the program carries one
  // that does not hold together, and `bytes` is the built-in archive.
  CarriedStatus carried = CarriedStatus::None;
};

// Looks at the program file once, at the first call, and keeps what it
// found for the life of the process. GUI thread (start-up) only.
[[nodiscard]] SkinArchiveChoice skinArchive();

}  // namespace larkspin
