#include "engine/RealFft.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>
#include <utility>

namespace larkspin::engine {

namespace {

// Four single-precision lanes (GCC and Clang vector extensions): SSE on
// x86-64, whatever the target offers elsewhere.
using Lanes = float __attribute__((vector_size(16)));

[[nodiscard]] Lanes load(const float* at) {
  Lanes v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

void store(float* at, Lanes v) { std::memcpy(at, &v, sizeof v); }

[[nodiscard]] Lanes reversed(Lanes v) { return __builtin_shufflevector(v, v, 3, 2, 1, 0); }

// One radix-2 butterfly on four lanes: e = a + b, o = (a - b) w.
struct Butterflies {
  Lanes evenRe, evenIm, oddRe, oddIm;
};

[[nodiscard]] Butterflies butterflies(Lanes aRe, Lanes aIm, Lanes bRe, Lanes bIm, Lanes wRe, Lanes wIm) {
  const Lanes dRe = aRe - bRe;
  const Lanes dIm = aIm - bIm;
  return {aRe + bRe, aIm + bIm, dRe * wRe - dIm * wIm, dRe * wIm + dIm * wRe};
}

// Passes 1 and 2 (s = kRun): each twiddle serves kRun butterflies in a row
// (the caller's table holds one per butterfly), and the even and odd
// outputs interleave in runs of kRun.
template <int kRun>
void earlyPass(std::size_t quarter, const float* twiddleRe, const float* twiddleIm, const float* xr,
               const float* xi, float* yr, float* yi) noexcept {
  static_assert(kRun == 1 || kRun == 2);
  const auto interleave = [](float* at, Lanes even, Lanes odd) {
    if constexpr (kRun == 1) {
      store(at, __builtin_shufflevector(even, odd, 0, 4, 1, 5));
      store(at + 4, __builtin_shufflevector(even, odd, 2, 6, 3, 7));
    } else {
      store(at, __builtin_shufflevector(even, odd, 0, 1, 4, 5));
      store(at + 4, __builtin_shufflevector(even, odd, 2, 3, 6, 7));
    }
  };
  for (std::size_t j = 0; j < quarter; j += 4) {
    const Butterflies b = butterflies(load(xr + j), load(xi + j), load(xr + j + quarter), load(xi + j + quarter),
                                      load(twiddleRe + j), load(twiddleIm + j));
    interleave(yr + 2 * j, b.evenRe, b.oddRe);
    interleave(yi + 2 * j, b.evenIm, b.oddIm);
  }
}

}  // namespace

RealFft::RealFft(std::size_t size) : size_(size), half_(size / 2) {
  if (size < 16 || (size & (size - 1)) != 0)
    throw std::invalid_argument("RealFft: the size must be a power of two of at least 16");
  const auto unit = [](std::size_t j, std::size_t period) {
    return 2.0 * std::numbers::pi * static_cast<double>(j) / static_cast<double>(period);
  };
  for (std::size_t j = 0; j < half_ / 2; ++j) {
    twiddleRe_.push_back(static_cast<float>(std::cos(unit(j, half_))));
    twiddleIm_.push_back(static_cast<float>(-std::sin(unit(j, half_))));
  }
  for (std::size_t j = 0; j < half_ / 2; ++j) {
    pairTwiddleRe_.push_back(twiddleRe_[j / 2 * 2]);
    pairTwiddleIm_.push_back(twiddleIm_[j / 2 * 2]);
  }
  for (std::size_t k = 0; k <= half_; ++k) {
    splitRe_.push_back(static_cast<float>(0.5 * std::cos(unit(k, size_))));
    splitIm_.push_back(static_cast<float>(-0.5 * std::sin(unit(k, size_))));
  }
  for (int b = 0; b < 2; ++b) {
    re_[b].resize(half_);
    im_[b].resize(half_);
  }
}

void RealFft::transform(std::span<const float> samples, std::span<float> re, std::span<float> im) noexcept {
  float* xr = re_[0].data();
  float* xi = im_[0].data();
  float* yr = re_[1].data();
  float* yi = im_[1].data();
  for (std::size_t k = 0; k < half_; k += 4) {
    const Lanes front = load(&samples[2 * k]);
    const Lanes back = load(&samples[2 * k + 4]);
    store(xr + k, __builtin_shufflevector(front, back, 0, 2, 4, 6));
    store(xi + k, __builtin_shufflevector(front, back, 1, 3, 5, 7));
  }
  // Pass s (1, 2, 4, ...): butterfly j = q + s p (q < s) takes x[j] and
  // x[j + half_ / 2] and writes y[q + 2 s p] and y[q + 2 s p + s].
  earlyPass<1>(half_ / 2, twiddleRe_.data(), twiddleIm_.data(), xr, xi, yr, yi);
  std::swap(xr, yr);
  std::swap(xi, yi);
  earlyPass<2>(half_ / 2, pairTwiddleRe_.data(), pairTwiddleIm_.data(), xr, xi, yr, yi);
  std::swap(xr, yr);
  std::swap(xi, yi);
  for (std::size_t stride = 4; stride < half_; stride *= 2) {
    laterPass(stride, xr, xi, yr, yi);
    std::swap(xr, yr);
    std::swap(xi, yi);
  }
  separate(xr, xi, re.data(), im.data());
}

// s >= 4: runs of s butterflies share a twiddle and write in order.
void RealFft::laterPass(std::size_t stride, const float* xr, const float* xi, float* yr, float* yi) const noexcept {
  const std::size_t quarter = half_ / 2;
  for (std::size_t p = 0; p < quarter / stride; ++p) {
    const Lanes wRe = Lanes{} + twiddleRe_[p * stride];
    const Lanes wIm = Lanes{} + twiddleIm_[p * stride];
    const std::size_t from = stride * p;
    const std::size_t to = 2 * stride * p;
    for (std::size_t q = 0; q < stride; q += 4) {
      const Butterflies b = butterflies(load(xr + from + q), load(xi + from + q), load(xr + from + quarter + q),
                                        load(xi + from + quarter + q), wRe, wIm);
      store(yr + to + q, b.evenRe);
      store(yi + to + q, b.evenIm);
      store(yr + to + stride + q, b.oddRe);
      store(yi + to + stride + q, b.oddIm);
    }
  }
}

// With Z the transform of z[n] = x[2n] + i x[2n + 1] (M = half_ points):
//   X[k] = (Z[k] + conj Z[M - k]) / 2 - i e^(-2 pi i k / N) (Z[k] - conj Z[M - k]) / 2.
// The halves are folded into the twiddles (splitRe_, splitIm_).
void RealFft::separate(const float* zr, const float* zi, float* re, float* im) const noexcept {
  re[0] = zr[0] + zi[0];
  im[0] = 0.0f;
  re[half_] = zr[0] - zi[0];
  im[half_] = 0.0f;
  const auto one = [&](Lanes zRe, Lanes zIm, Lanes cRe, Lanes cIm, Lanes tRe, Lanes tIm, std::size_t k) {
    // c = conj Z[M - k]; d = Z[k] - c, and -i d / 2 times t is the odd part.
    const Lanes dRe = zRe - cRe;
    const Lanes dIm = zIm - cIm;
    store(re + k, 0.5f * (zRe + cRe) + tRe * dIm + tIm * dRe);
    store(im + k, 0.5f * (zIm + cIm) - tRe * dRe + tIm * dIm);
  };
  std::size_t k = 1;
  for (; k + 4 <= half_; k += 4) {
    one(load(zr + k), load(zi + k), reversed(load(zr + half_ - k - 3)), -reversed(load(zi + half_ - k - 3)),
        load(&splitRe_[k]), load(&splitIm_[k]), k);
  }
  for (; k < half_; ++k) {  // the last three
    const float dRe = zr[k] - zr[half_ - k];
    const float dIm = zi[k] + zi[half_ - k];
    re[k] = 0.5f * (zr[k] + zr[half_ - k]) + splitRe_[k] * dIm + splitIm_[k] * dRe;
    im[k] = 0.5f * (zi[k] - zi[half_ - k]) - splitRe_[k] * dRe + splitIm_[k] * dIm;
  }
}

}  // namespace larkspin::engine
