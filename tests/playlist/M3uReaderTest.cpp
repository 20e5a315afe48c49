#include "playlist/M3uReader.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace larkspin {
namespace {

std::vector<M3uEntry> read(std::string_view text) {
  std::vector<M3uEntry> entries;
  readM3u(entries, std::as_bytes(std::span(text.data(), text.size())));
  return entries;
}

using Entries = std::vector<std::pair<std::string, std::string>>;

Entries pairs(const std::vector<M3uEntry>& entries) {
  Entries out;
  for (const M3uEntry& e : entries) out.emplace_back(e.path, e.title);
  return out;
}

struct Case {
  const char* name;
  std::string_view text;
  Entries expected;
};

class M3uCases : public ::testing::TestWithParam<Case> {};

TEST_P(M3uCases, GivesTheExpectedEntries) { EXPECT_EQ(pairs(read(GetParam().text)), GetParam().expected); }

using namespace std::string_view_literals;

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

INSTANTIATE_TEST_SUITE_P(Examples, M3uCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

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
