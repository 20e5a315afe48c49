// The skin archive linked into the executable (data.pak). Empty when the
// program was built without one, which the start-up reports to the user.
#pragma once

#include <cstddef>
#include <span>

namespace larkspin {

[[nodiscard]] std::span<const std::byte> embeddedArchive();

}  // namespace larkspin
