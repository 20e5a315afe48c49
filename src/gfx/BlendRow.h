// The blend of one row, the inner loop of blendBlit. Exposed so that the
// tests and the benchmarks can hold the vector path against the plain one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace larkspin::gfx_detail {

// Blends `count` pixels of `source` over `destination` with the global alpha
// `globalAlpha`, which must already be in 0..256. The ranges must not overlap.
void blendRowScalar(uint32_t* destination, const uint32_t* source, size_t count, uint32_t globalAlpha);

// The same, four pixels at a time where the processor offers SSE2 (the last
// pixels of a row too); falls back to blendRowScalar otherwise.
void blendRow(uint32_t* destination, const uint32_t* source, size_t count, uint32_t globalAlpha);

}  // namespace larkspin::gfx_detail
