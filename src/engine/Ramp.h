// Ramp: a value that moves linearly to a target over a count of frames, one
// step per frame. Used for channel volume and pan slides.
#pragma once

#include <cstdint>

namespace larkspin::engine {

class Ramp {
 public:
  explicit Ramp(float value) : value_(value), target_(value) {}

  // Jumps to value and ends any slide.
  void set(float value) noexcept {
    value_ = value;
    target_ = value;
    framesLeft_ = 0;
  }

  // Slides to target, arriving exactly on the frames-th frame; 0 frames jumps.
  void slideTo(float target, std::uint64_t frames) noexcept {
    if (frames == 0) return set(target);
    start_ = value_;
    target_ = target;
    frames_ = frames;
    framesLeft_ = frames;
  }

  // Advances one frame and returns the value for that frame. Computed from
  // the start, not accumulated, so the way is monotonic and ends exactly on
  // the target.
  float next() noexcept {
    if (framesLeft_ > 0) {
      const double done = static_cast<double>(frames_ - --framesLeft_) / static_cast<double>(frames_);
      value_ = framesLeft_ == 0 ? target_ : static_cast<float>(start_ + (double{target_} - start_) * done);
    }
    return value_;
  }

  [[nodiscard]] float value() const noexcept { return value_; }
  [[nodiscard]] std::uint64_t framesLeft() const noexcept { return framesLeft_; }

 private:
  float value_ = 0.0f;
  float target_ = 0.0f;
  double start_ = 0.0;
  std::uint64_t frames_ = 0;
  std::uint64_t framesLeft_ = 0;
};

}  // namespace larkspin::engine
