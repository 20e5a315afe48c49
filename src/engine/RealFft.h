// RealFft: the discrete Fourier transform of real samples,
//   X[k] = sum over n of x[n] e^(-2 pi i k n / N),  k = 0 .. N/2,
// for a power-of-two N of at least 16. The N real samples are taken as N/2
// complex ones (even samples real, odd imaginary), transformed by a radix-2
// Stockham FFT (no bit reversal: every pass reads and writes in order, four
// lanes at a time) and the two halves' spectra are then separated. Single
// precision; the work buffers are made once, so a transform allocates
// nothing. One call at a time.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace larkspin::engine {

class RealFft {
 public:
  // Throws std::invalid_argument for a size that is not a power of two of
  // at least 16.
  explicit RealFft(std::size_t size);

  [[nodiscard]] std::size_t size() const { return size_; }

  // `samples` holds size() values; `re` and `im` receive bins 0 .. size()/2.
  void transform(std::span<const float> samples, std::span<float> re, std::span<float> im) noexcept;

 private:
  void laterPass(std::size_t stride, const float* xr, const float* xi, float* yr, float* yi) const noexcept;
  void separate(const float* zr, const float* zi, float* re, float* im) const noexcept;

  std::size_t size_;
  std::size_t half_;  // complex points: size_ / 2
  // e^(-2 pi i j / half_), j < half_ / 2: pass s uses entry p * s.
  std::vector<float> twiddleRe_, twiddleIm_;
  // The second pass's twiddles, one per butterfly (each used twice in a row).
  std::vector<float> pairTwiddleRe_, pairTwiddleIm_;
  // e^(-2 pi i k / size_) / 2, k <= half_: the separation's.
  std::vector<float> splitRe_, splitIm_;
  std::vector<float> re_[2], im_[2];  // the passes' ping-pong buffers
};

}  // namespace larkspin::engine
