#include "visuals/CodePage.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace larkspin {
namespace {

std::string converted(std::string_view text, size_t room = 64) {
  std::array<char, 64> out{};
  return {out.data(), toCodePage(text, std::span<char>(out).first(room))};
}

TEST(CodePage, Utf8BecomesTheFontsCodePage) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"Plain ASCII 123", "Plain ASCII 123"},
      {"Caf\xC3\xA9", "Caf\xE9"},                 // é, Latin-1
      {"\xC2\xA0\xC3\xBF", "\xA0\xFF"},            // the ends of the Latin-1 range
      {"\xE2\x82\xAC", "\x80"},                    // €, CP1252
      {"\xC5\xB8", "\x9F"},                        // Ÿ, CP1252
      {"\xE2\x80\x9C" "x" "\xE2\x80\x9D", "\x93x\x94"},  // curly quotes
      {"\xC2\x85", "?"},                           // a C1 control has no glyph
      {"\xE4\xB8\xAD\xE6\x96\x87", "??"},          // CJK: one '?' per character
      {"\xF0\x9F\x8E\xB5!", "?!"},                 // a 4-byte character
  };
  for (const Case& c : cases) EXPECT_EQ(converted(c.in), c.out) << c.in;
}

TEST(CodePage, BytesThatAreNotUtf8AreKeptAsLatin1) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"Caf\xE9", "Caf\xE9"},                  // a Latin-1 name
      {"\xE9t\xE9", "\xE9t\xE9"},
      {"\x80\xBF", "\x80\xBF"},                // stray continuation bytes
      {"\xC3", "\xC3"},                        // a cut sequence at the end
      {"\xE2\x82", "\xE2\x82"},
      {"\xC0\xAF", "\xC0\xAF"},                // overlong
      {"\xED\xA0\x80", "\xED\xA0\x80"},        // a surrogate
      {"\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},  // above U+10FFFF
      {"\xC3" "A", "\xC3" "A"},
  };
  for (const Case& c : cases) EXPECT_EQ(converted(c.in), c.out) << c.in;
}

TEST(CodePage, StopsWhenTheOutputIsFull) {
  EXPECT_EQ(converted("abcdef", 4), "abcd");
  EXPECT_EQ(converted("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xE9\xE9");
  EXPECT_EQ(converted("abc", 0), "");
}

}  // namespace
}  // namespace larkspin
