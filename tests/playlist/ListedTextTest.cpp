// Playlist text as UTF-8: what is well-formed UTF-8 stays as it is, and
// what is not is read in the ANSI code page of the program that wrote it.
#include "playlist/ListedText.h"

#include <gtest/gtest.h>

#include <string>

namespace larkspin {
namespace {

TEST(ListedText, WellFormedUtf8IsToldApartFromEverythingElse) {
  struct Case {
    std::string bytes;
    bool wellFormed;
  };
  const Case cases[] = {
      {"", true},
      {"plain.xm", true},
      {"Caf\xC3\xA9 \xE2\x80\x94 \xF0\x9D\x84\x9E", true},  // two, three and four bytes
      {"Caf\xE9.xm", false},                                  // Windows-1252
      {"\xC3", false},                                        // cut short
      {"\xC0\xAF", false},                                    // overlong '/'
      {"\xE0\x80\xAF", false},                                // overlong in three bytes
      {"\xED\xA0\x80", false},                                // a surrogate
      {"\xF4\x90\x80\x80", false},                            // above U+10FFFF
      {"\x80" "abc", false},                                   // a stray continuation byte
  };
  for (const Case& c : cases) EXPECT_EQ(isWellFormedUtf8(c.bytes), c.wellFormed) << c.bytes;
}

TEST(ListedText, Windows1252BecomesUtf8WithItsOwnCharactersAt80To9F) {
  EXPECT_EQ(utf8FromWindows1252("Caf\xE9 \x80 \x96 \x9F \xFF"),
            "Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x93 \xC5\xB8 \xC3\xBF");
  EXPECT_EQ(utf8FromWindows1252("\x81"), "\xC2\x81") << "an unused byte keeps its control";
}

TEST(ListedText, OnlyWhatIsNotUtf8IsConverted) {
  EXPECT_EQ(listedText("Caf\xC3\xA9.xm"), "Caf\xC3\xA9.xm");
  EXPECT_EQ(listedText("Caf\xE9.xm"), "Caf\xC3\xA9.xm") << "read as Windows-1252 (Wine's default code page too)";
}

}  // namespace
}  // namespace larkspin
