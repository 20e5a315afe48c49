/*
 * Walks two names with one index each, comparing digit runs as numbers and everything else byte by
 * byte until something differs. Different names can still tie in that walk, so naturalLess settles
 * ties on the raw bytes, leaving only identical names equivalent.
 */
#include "playlist/NaturalOrder.h"

namespace larkspin {
namespace {

[[nodiscard]] bool isDigit(char c) { return c >= '0' && c <= '9'; }

[[nodiscard]] int compareBytes(char a, char b) {
  // Where char is signed, bytes from 0x80 up would be negative and sort before ASCII without this
  // cast.
  const auto ua = static_cast<unsigned char>(a);
  const auto ub = static_cast<unsigned char>(b);
  return ua < ub ? -1 : (ua > ub ? 1 : 0);
}

// The digit run that starts at `at`; `at` moves past it.
[[nodiscard]] std::string_view takeDigitRun(std::string_view text, size_t& at) {
  const size_t start = at;
  while (at < text.size() && isDigit(text[at])) ++at;
  return text.substr(start, at - start);
}

// A run of zeros becomes empty, so "0" and "000" are equal and below every other number.
[[nodiscard]] std::string_view withoutLeadingZeros(std::string_view digits) {
  const size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? std::string_view() : digits.substr(first);
}

// Numeric comparison of two digit runs without converting them.
[[nodiscard]] int compareNumbers(std::string_view a, std::string_view b) {
  a = withoutLeadingZeros(a);
  b = withoutLeadingZeros(b);
  // With leading zeros gone, the longer run is the larger number: "2" against "10" is decided by
  // lengths 1 and 2.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int order = a.compare(b);  // same-length ASCII digits: char order is value order
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

[[nodiscard]] int compareNatural(std::string_view a, std::string_view b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      // Each call moves only its own index, past the whole run, so `i` and `j` may drift apart:
      // after "01" and "1" they differ by one.
      if (const int order = compareNumbers(takeDigitRun(a, i), takeDigitRun(b, j)); order != 0) return order;
      continue;
    }
    if (const int order = compareBytes(a[i], b[j]); order != 0) return order;
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

[[nodiscard]] int compareRawBytes(std::string_view a, std::string_view b) {
  for (size_t k = 0; k < a.size() && k < b.size(); ++k)
    if (const int order = compareBytes(a[k], b[k]); order != 0) return order;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

}  // namespace

bool naturalLess(std::string_view a, std::string_view b) {
  const int order = compareNatural(a, b);
  // "a01" and "a1" tie in compareNatural; the raw bytes '0' < '1' then put "a01" first.
  return order != 0 ? order < 0 : compareRawBytes(a, b) < 0;
}

}  // namespace larkspin
