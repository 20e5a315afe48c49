// A byte string in a fixed buffer: the ticker's title and line buffers,
// which live for the whole run and are rebuilt without allocating.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace larkspin {

// Holds up to Capacity bytes, any values (the bytes are glyph codes, not a
// C string: there is no terminator).
template <size_t Capacity>
class FixedText {
 public:
  static constexpr size_t kCapacity = Capacity;

  [[nodiscard]] std::string_view view() const { return {bytes_.data(), size_}; }
  [[nodiscard]] size_t size() const { return size_; }
  [[nodiscard]] bool full() const { return size_ == Capacity; }

  void clear() { size_ = 0; }

  // Appends what fits of `text`; false when some of it did not fit.
  bool append(std::string_view text) {
    const size_t count = std::min(text.size(), Capacity - size_);
    std::copy_n(text.data(), count, bytes_.data() + size_);
    size_ += count;
    return count == text.size();
  }

  // Replaces the contents with the bytes a writer puts into the buffer; the
  // writer returns how many it wrote (at most the span's size).
  template <typename Writer>
  void assignFrom(Writer&& writer) {
    size_ = std::min(Capacity, writer(std::span<char>(bytes_)));
  }

 private:
  std::array<char, Capacity> bytes_{};
  size_t size_ = 0;
};

}  // namespace larkspin
