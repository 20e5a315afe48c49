// The names and values the player shows on the bus.
#include "mpris/MprisNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace larkspin::mpris {
namespace {

TEST(BusText, KeepsUtf8AndReadsOtherBytesAsLatin1) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"Plain title", "Plain title"},
      {"Caf\xC3\xA9 \xE2\x99\xAB", "Caf\xC3\xA9 \xE2\x99\xAB"},  // valid UTF-8 stays
      {"Caf\xE9", "Caf\xC3\xA9"},                                // Latin-1 é
      {"\xC3", "\xC3\x83"},                                      // a cut sequence
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                          // an overlong '/'
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},              // a surrogate
      {std::string("a\0b", 3), "ab"},                            // no NUL on the bus
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(busText(c.in), c.out) << c.in;
}

TEST(BusValues, TrackPathsAndTimes) {
  EXPECT_EQ(trackObjectPath(0), "/org/larkspin/track/0");
  EXPECT_EQ(trackObjectPath(4294967295u), "/org/larkspin/track/4294967295");
  EXPECT_EQ(instanceBusName(1234), "org.mpris.MediaPlayer2.larkspin.instance1234");
  EXPECT_EQ(microseconds(1.5), 1'500'000);
  EXPECT_EQ(microseconds(90.0000004), 90'000'000);
  EXPECT_EQ(microseconds(-1.0), 0);
  EXPECT_EQ(microseconds(std::nan("")), 0);
}

}  // namespace
}  // namespace larkspin::mpris
