// Source: one decoder behind a channel, rendering stereo float frames at the
// output rate. The mixer thread calls render(); the control side calls the
// rest. The owning Channel serialises the two (see ChannelTable.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace larkspin::engine {

// Frames the mixer asks of a source per call, at most.
inline constexpr std::size_t kBlockFrames = 512;

class Source {
 public:
  Source() = default;
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;
  virtual ~Source() = default;

  // Fills up to out.size() / 2 interleaved stereo frames (nominal range
  // -1..1) and returns the count written; fewer than asked means the end was
  // reached. out holds at most kBlockFrames frames. Never throws, never
  // allocates in steady state.
  [[nodiscard]] virtual std::size_t render(std::span<float> out) noexcept = 0;
  // Length and position in the seam's units (bytes, or orders / order|row).
  [[nodiscard]] virtual std::uint64_t length() const noexcept = 0;
  [[nodiscard]] virtual std::uint64_t position() const noexcept = 0;
  // The same as playing time in seconds (negative when unknown).
  [[nodiscard]] virtual double lengthSeconds() const noexcept = 0;
  [[nodiscard]] virtual double positionSeconds() const noexcept = 0;
  // Moves to pos in the same units; false (position unchanged) when pos is
  // at or past the end or the decoder refuses.
  [[nodiscard]] virtual bool seek(std::uint64_t pos) noexcept = 0;
  // Back to the very beginning, also after the end was reached.
  [[nodiscard]] virtual bool rewind() noexcept = 0;
};

}  // namespace larkspin::engine
