// Naming rules of the scan: file kinds, titles, natural order, field limits.
#include "playlist/FileKind.h"
#include "playlist/NaturalOrder.h"
#include "playlist/Track.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace larkspin {
namespace {

// The kind depends only on what follows the last dot, in lower case. A dot in first place starts
// no extension, so ".mp3" is Unknown and keeps its full name as title, while the last dot of
// "..mp3" is the second one, which gives Music titled ".". The title loses its extension even when
// the kind is Unknown: "a.mp3x" becomes "a".
TEST(FileKind, ClassifiesByLoweredLastExtension) {
  struct Case {
    const char* name;
    FileKind kind;
    const char* title;
  };
  const Case cases[] = {
      {"song.mp3", FileKind::Music, "song"},       {"Song.MP3", FileKind::Music, "Song"},
      {"a.Wav", FileKind::Music, "a"},             {"a.ogg", FileKind::Music, "a"},
      {"a.XM", FileKind::Music, "a"},              {"a.it", FileKind::Music, "a"},
      {"a.s3m", FileKind::Music, "a"},             {"a.mod", FileKind::Music, "a"},
      {"my.song.ogg", FileKind::Music, "my.song"}, {"list.m3u", FileKind::M3u, "list"},
      {"LIST.M3U", FileKind::M3u, "LIST"},    {".mp3", FileKind::Unknown, ".mp3"},
      {".profile", FileKind::Unknown, ".profile"}, {"README", FileKind::Unknown, "README"},
      {"a.mp3.txt", FileKind::Unknown, "a.mp3"},   {"a.mp", FileKind::Unknown, "a"},
      {"a.mp3x", FileKind::Unknown, "a"},          {"a.", FileKind::Unknown, "a"},
      {"..mp3", FileKind::Music, "."},             {"a.M3u8", FileKind::M3u, "a"}, {"a.m3u9", FileKind::Unknown, "a"},
      {"caf\xC3\xA9.MoD", FileKind::Music, "caf\xC3\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fileKindOf(c.name), c.kind);
    EXPECT_EQ(titleOf(c.name), c.title);
  }
}

// The longest digit runs do not fit a 64-bit integer, yet must still sort by value. Leading zeros
// decide only when all else is equal: "01 intro.xm" precedes "1 intro.xm", but "a10b" precedes
// "a010c" because b comes before c.
TEST(NaturalOrder, SortsDigitRunsByValueAndTheRestBytewise) {
  const std::vector<std::string> expected = {
      "01 intro.xm", "1 intro.xm", "2 b.xm", "10 a.xm", "B.xm", "a", "a.xm", "a0", "a01", "a1", "a2",
      "a10", "a10b", "a010c", "track", "track2", "track10", "track99999999999999999999999",
      "track100000000000000000000000", "z", "\xC3\xA9"};
  std::vector<std::string> names = expected;
  // Reversed, so that a sort that moves nothing cannot pass.
  std::reverse(names.begin(), names.end());
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return naturalLess(a, b); });
  EXPECT_EQ(names, expected);
}

// std::sort needs a consistent order, and names that differ must never tie, or their order could
// vary. The samples aim at the edges: "0" and "00" have equal value, "/" and ":" lie just outside
// the digits in ASCII, and "\x80" is negative where char is signed.
TEST(NaturalOrder, IsAStrictTotalOrder) {
  const std::vector<std::string> names = {"", "0", "00", "a", "a0", "a00", "a1", "a01", "a1b", "a01a", "/", ":", "\x80", "9"};
  for (const auto& a : names) {
    EXPECT_FALSE(naturalLess(a, a)) << a;
    for (const auto& b : names) {
      if (a == b) continue;
      EXPECT_NE(naturalLess(a, b), naturalLess(b, a)) << a << " vs " << b;
      for (const auto& c : names)
        if (naturalLess(a, b) && naturalLess(b, c)) {
          EXPECT_TRUE(naturalLess(a, c)) << a << " " << b << " " << c;
        }
    }
  }
}

TEST(TrackText, FitsWithoutSplittingACharacter) {
  const std::string ascii(300, 'x');
  EXPECT_EQ(fitTrackText(ascii), std::string(259, 'x'));
  EXPECT_EQ(fitTrackText(std::string(259, 'y')), std::string(259, 'y'));

  // "é" is two bytes: 258 + 2 would split it at the limit.
  const std::string twoByte = std::string(258, 'a') + "\xC3\xA9" + "b";
  EXPECT_EQ(fitTrackText(twoByte), std::string(258, 'a'));
  // A four-byte character starting at 257.
  const std::string fourByte = std::string(257, 'a') + "\xF0\x9F\x8E\xB5";
  EXPECT_EQ(fitTrackText(fourByte), std::string(257, 'a'));
  // Ending exactly at the limit keeps it.
  const std::string exact = std::string(257, 'a') + "\xC3\xA9" + "zz";
  EXPECT_EQ(fitTrackText(exact), std::string(257, 'a') + "\xC3\xA9");
  // Not UTF-8: a run of continuation bytes is cut after at most three steps back.
  const std::string junk(300, '\x80');
  // The cut at 259 steps back three bytes to 256 and stops, since a UTF-8 character has no more
  // than three continuation bytes.
  EXPECT_EQ(fitTrackText(junk).size(), 256u);
}

TEST(TrackText, NewTrackIsUnloaded) {
  const auto track = makeTrack("music/a.xm", "a");
  ASSERT_TRUE(track);
  EXPECT_EQ(track->isStream, 0);
  EXPECT_EQ(track->length, 0u);
}

TEST(TrackText, APathThatDoesNotFitOrHoldsANulMakesNoTrack) {
  EXPECT_TRUE(makeTrack(std::string(259, 'p'), "t"));
  EXPECT_FALSE(makeTrack(std::string(260, 'p'), "t"));
  // The explicit length of 6 keeps the NUL and what follows it in the string.
  EXPECT_FALSE(makeTrack(std::string("a\0b.xm", 6), "t"));
  const auto longTitle = makeTrack("a.xm", std::string(300, 't'));
  ASSERT_TRUE(longTitle);
  EXPECT_EQ(longTitle->title, std::string(259, 't')) << "a cut title names nothing and may stay";
}

}  // namespace
}  // namespace larkspin
