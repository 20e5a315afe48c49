// Text crosses into Windows as UTF-16: the program keeps UTF-8 everywhere
// and converts at the calls that take wide strings. Invalid UTF-8 becomes
// U+FFFD rather than failing.
#pragma once

#include <string>
#include <string_view>

namespace larkspin::win32 {

[[nodiscard]] std::wstring wideFromUtf8(std::string_view text);
[[nodiscard]] std::string utf8FromWide(std::wstring_view text);

}  // namespace larkspin::win32
