// The order in which folder entries are scanned.
//
// Folder listings come in no repeatable order on most file systems, so the
// scan sorts each listing. The rule, on the names' raw bytes:
// - A name is a sequence of tokens: a maximal run of ASCII digits '0'..'9'
//   is one token, every other byte is a token of its own.
// - Names compare token by token, the first difference deciding; a name
//   that is a prefix of the other comes first.
// - Two digit runs compare by numeric value (leading zeros ignored; runs of
//   any length, no overflow); a digit run and another byte compare by the
//   run's first digit against that byte; two other bytes compare as
//   unsigned values. So "track2" < "track10", "B" < "a", "é" (0xC3..) > "z".
// - Names equal under these rules ("a01", "a1") fall back to a plain
//   unsigned bytewise comparison, so the order is total.
#pragma once

#include <string_view>

namespace larkspin {

// True when `a` comes strictly before `b`.
[[nodiscard]] bool naturalLess(std::string_view a, std::string_view b);

}  // namespace larkspin
