/*
 * Feeds playlist text held in memory to readM3u and compares the entries it yields with tables of
 * expected ones. One table checks the path and title of each entry, a second the gain it takes
 * from a gain line above it, and both run as parameterized suites that name each test after its
 * table row. The single tests after them check that a gain written by gainLine can be read back by
 * readGainLine, that new entries go behind those already in the vector, and that very long lines
 * are not cut.
 */
#include "playlist/M3uReader.h"

#include "playlist/GainLine.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace larkspin {
namespace {

// Passes the text by pointer and length, so a NUL byte in the middle reaches the reader. Each call
// starts with an empty vector, so no case sees the entries of another.
std::vector<M3uEntry> read(std::string_view text) {
  std::vector<M3uEntry> entries;
  readM3u(entries, std::as_bytes(std::span(text.data(), text.size())));
  return entries;
}

using Entries = std::vector<std::pair<std::string, std::string>>;

// Leaves the gain out, so the rows of kCases say nothing about it; kGainCases covers it.
Entries pairs(const std::vector<M3uEntry>& entries) {
  Entries out;
  for (const M3uEntry& e : entries) out.emplace_back(e.path, e.title);
  return out;
}

struct Case {
  // Becomes the last part of the test's name, so googletest needs it unique within the table and
  // made of letters, digits and underscores.
  const char* name;
  // A plain literal converts to a view that ends at its first NUL; a row with a NUL inside needs
  // the sv suffix to keep the rest.
  std::string_view text;
  Entries expected;
};

class M3uCases : public ::testing::TestWithParam<Case> {};

TEST_P(M3uCases, GivesTheExpectedEntries) { EXPECT_EQ(pairs(read(GetParam().text)), GetParam().expected); }

using namespace std::string_view_literals;

// A title waits from its #EXTINF line until the next entry takes it. With "One" waiting, the bare
// line feeds in "\n\n\n\n" leave it alone, but the blank line in "\r\n\r\n" clears "Intro". An
// entry with no waiting title, or an empty one, is titled with what follows the last slash or
// backslash of its path, so "music/" gets an empty title.
const Case kCases[] = {
    {"ExtendedWithLineFeeds", "#EXTM3U\n#EXTINF:215,Intro\nintro.xm\nmusic/outro.mp3\n",
     {{"intro.xm", "Intro"}, {"music/outro.mp3", "outro.mp3"}}},
    {"ExtendedWithCrLf", "#EXTM3U\r\n#EXTINF:215,Intro\r\nintro.xm\r\nmusic/outro.mp3\r\n",
     {{"intro.xm", "Intro"}, {"music/outro.mp3", "outro.mp3"}}},
    {"LastLineWithoutLineFeedIsDropped", "#EXTM3U\n#EXTINF:215,Intro\nintro.xm\nmusic/outro.mp3",
     {{"intro.xm", "Intro"}}},
    {"NegativeDuration", "#EXTINF:-1,Live\nlive.ogg\n", {{"live.ogg", "Live"}}},
    {"PlusSignAndLeadingBlanks", "#EXTINF: \t+5,Five\nfive.ogg\n", {{"five.ogg", "Five"}}},
    {"BlankAfterCommaStays", "#EXTINF:215, Intro\nintro.xm\n", {{"intro.xm", " Intro"}}},
    {"NoCommaTitleIsTheRest", "#EXTINF:215\nintro.xm\n", {{"intro.xm", "215"}}},
    {"TitleKeepsLaterCommas", "#EXTINF:1,a, b,c\nx.xm\n", {{"x.xm", "a, b,c"}}},
    {"TagAnywhereInLine", "junk #EXTINF:3,Three\nx.xm\n", {{"x.xm", "Three"}}},
    {"NonNumericDurationChangesNothing", "#EXTINF:abc,Intro\nmusic/intro.xm\n", {{"music/intro.xm", "intro.xm"}}},
    {"SignWithoutDigitChangesNothing", "#EXTINF:-,Intro\nintro.xm\n", {{"intro.xm", "intro.xm"}}},
    {"BadInfoKeepsEarlierTitle", "#EXTINF:1,Kept\n#EXTINF:x,Lost\na.xm\n", {{"a.xm", "Kept"}}},
    {"EmptyInfoGivesEmptyTitle", "#EXTINF:\nd/a.xm\n", {{"d/a.xm", "a.xm"}}},
    {"CrLfBlankLineClearsTitle", "#EXTINF:215,Intro\r\n\r\nintro.xm\r\n", {{"intro.xm", "intro.xm"}}},
    {"HeaderKeepsPendingTitle", "#EXTINF:1,One\n#EXTM3U\none.xm\n", {{"one.xm", "One"}}},
    {"TitleUsedOnce", "#EXTINF:1,One\none.xm\ntwo.xm\n", {{"one.xm", "One"}, {"two.xm", "two.xm"}}},
    {"CommentIsNoEntry", "# my list\n#\n", {}},
    {"CommentsAndDirectivesKeepTheTitle", "#EXTINF:1,One\n# note\n#EXTGRP:x\none.xm\n", {{"one.xm", "One"}}},
    {"ByteOrderMarkIsSkipped", "\xEF\xBB\xBF#EXTM3U\na.ogg\n", {{"a.ogg", "a.ogg"}}},
    {"ByteOrderMarkOnlyAtTheStart", "a.ogg\n\xEF\xBB\xBF\n", {{"a.ogg", "a.ogg"}, {"\xEF\xBB\xBF", "\xEF\xBB\xBF"}}},
    {"TruncatedByteOrderMark", "\xEF\xBB", {}},
    {"EmptyFile", "", {}},
    {"HeaderOnly", "#EXTM3U\n", {}},
    {"RunsOfLineFeedsKeepTitle", "#EXTINF:1,One\n\n\n\none.xm\n", {{"one.xm", "One"}}},
    {"LeadingLineFeedIsEmptyLine", "\nx.xm\n", {{"x.xm", "x.xm"}}},
    {"CarriageReturnsDroppedInside", "a\rb.xm\r\n", {{"ab.xm", "ab.xm"}}},
    {"BackslashSeparatesTitle", "C:\\music\\song.mp3\n", {{"C:\\music\\song.mp3", "song.mp3"}}},
    {"LastSeparatorOfEitherKind", "a\\b/c\\d.xm\n", {{"a\\b/c\\d.xm", "d.xm"}}},
    {"TrailingSlashGivesEmptyTitle", "music/\n", {{"music/", ""}}},
    {"NotTrimmed", "  spaced.xm  \n", {{"  spaced.xm  ", "  spaced.xm  "}}},
    {"SamePathTwice", "a.xm\na.xm\n", {{"a.xm", "a.xm"}, {"a.xm", "a.xm"}}},
    {"NulByteEntryLeftOutWithItsTitle", "#EXTINF:1,One\na\0b.xm\nc.xm\n"sv, {{"c.xm", "c.xm"}}},
};

// Without this name function the tests would be numbered; with it a failure reads
// Examples/M3uCases.GivesTheExpectedEntries/NegativeDuration.
INSTANTIATE_TEST_SUITE_P(Examples, M3uCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// Gain lines: each entry gets the gain of a readable gain line above it;
// anything broken leaves it at unity (no gain) and nothing else changes.
struct GainCase {
  const char* name;
  std::string_view text;
  // An empty optional is not equal to 0.0f, so an entry without a gain line must come back empty,
  // not with a gain of zero.
  std::vector<std::optional<float>> gains;  // one per entry
};

class M3uGains : public ::testing::TestWithParam<GainCase> {};

TEST_P(M3uGains, GiveEachEntryItsGain) {
  const std::vector<M3uEntry> entries = read(GetParam().text);
  std::vector<std::optional<float>> gains;
  for (const M3uEntry& e : entries) gains.push_back(e.gainDb);
  // Compares exactly, without a tolerance: "-3.20" has to be read as the same float as the literal
  // -3.2f. A wrong number of entries fails here too.
  EXPECT_EQ(gains, GetParam().gains);
  for (const M3uEntry& e : entries) EXPECT_FALSE(e.path.starts_with('#')) << "a gain line is never an entry";
}

// A broken gain line also discards the gain before it, whereas a broken #EXTINF keeps the earlier
// title. Both ends of the range are readable, -60 and +24, while -60.01 and 24.5 are not. The last
// row expects eleven empty gains, for a.xm to k.xm; its parentheses matter, as braces would make a
// single gain of 11.
const GainCase kGainCases[] = {
    {"AsTheDiskWritesIt", "#EXTM3U\r\n#LARKSPIN-GAIN:-3.20 dB\r\n#EXTINF:-1,A\r\na.xm\r\nb.xm\r\n", {-3.2f, {}}},
    {"BelowTheInfoLineToo", "#EXTINF:-1,A\n#LARKSPIN-GAIN:+1.5\na.xm\n", {1.5f}},
    {"UnitAndBlanksOptional",
     "#LARKSPIN-GAIN: 2 DB \na.xm\n#LARKSPIN-GAIN:-.5db\nb.xm\n#LARKSPIN-GAIN:7\nc.xm\n",
     {2.0f, -0.5f, 7.0f}},
    {"TheEngineRangeIsReadable", "#LARKSPIN-GAIN:-60\na.xm\n#LARKSPIN-GAIN:+24.00 dB\nb.xm\n", {-60.0f, 24.0f}},
    {"LastLineWins", "#LARKSPIN-GAIN:-1\n#LARKSPIN-GAIN:-2\na.xm\n", {-2.0f}},
    {"BrokenLineMeansUnity", "#LARKSPIN-GAIN:-1\n#LARKSPIN-GAIN:loud\na.xm\n", {std::nullopt}},
    {"EmptyLineClearsTheGain", "#LARKSPIN-GAIN:-1\r\n\r\na.xm\r\n", {std::nullopt}},
    {"GainIsUsedOnce", "#LARKSPIN-GAIN:-1\na.xm\nb.xm\n", {-1.0f, std::nullopt}},
    {"BrokenForms",
     "#LARKSPIN-GAIN:\na.xm\n#LARKSPIN-GAIN:nan\nb.xm\n#LARKSPIN-GAIN:inf\nc.xm\n#LARKSPIN-GAIN:1e1\nd.xm\n"
     "#LARKSPIN-GAIN:+-1\ne.xm\n#LARKSPIN-GAIN:1.2.3\nf.xm\n#LARKSPIN-GAIN:-60.01\ng.xm\n#LARKSPIN-GAIN:24.5\nh.xm\n"
     "#LARKSPIN-GAIN:3 dB louder\ni.xm\n#LARKSPIN-GAIN:dB\nj.xm\n#larkspin-gain:-1\nk.xm\n",
     std::vector<std::optional<float>>(11)},
};

INSTANTIATE_TEST_SUITE_P(Examples, M3uGains, ::testing::ValuesIn(kGainCases),
                         [](const ::testing::TestParamInfo<GainCase>& param) { return std::string(param.param.name); });

TEST(GainLine, WritesWhatItReadsToTheHundredthAndKeepsToTheEngineRange) {
  EXPECT_EQ(gainLine(-3.2f), "#LARKSPIN-GAIN:-3.20 dB");
  EXPECT_EQ(gainLine(0.0f), "#LARKSPIN-GAIN:+0.00 dB");
  EXPECT_EQ(gainLine(99.0f), "#LARKSPIN-GAIN:+24.00 dB");
  EXPECT_EQ(gainLine(-99.0f), "#LARKSPIN-GAIN:-60.00 dB");
  // Rounding to hundredths moves a value by at most 0.005, and the tolerance adds a little for
  // float error: -12.345 may return as -12.34 or -12.35. An unreadable line gives -1000, which is
  // far from each gain and fails.
  for (const float gain : {-59.99f, -12.345f, 0.004f, 11.5f, 23.99f})
    EXPECT_NEAR(readGainLine(gainLine(gain)).value_or(-1000.0f), gain, 0.0051f) << gain;
}

// Calls readM3u directly, because read() could not start with an entry already in the vector.
TEST(M3uReader, AppendsToExistingEntries) {
  std::vector<M3uEntry> entries{{"old.xm", "Old"}};
  const std::string_view text = "new.xm\n";
  readM3u(entries, std::as_bytes(std::span(text.data(), text.size())));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].path, "old.xm");
  EXPECT_EQ(entries[1].path, "new.xm");
}

TEST(M3uReader, LongLinesAreKeptWhole) {
  const std::string path(100000, 'p');
  const auto entries = read("#EXTINF:1," + std::string(70000, 't') + "\n" + path + "\n");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].path, path);
  EXPECT_EQ(entries[0].title.size(), 70000u);
}

}  // namespace
}  // namespace larkspin
