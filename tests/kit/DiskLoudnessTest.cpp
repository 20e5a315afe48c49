// The disk's side of even loudness: the gain lines its playlist carries
// are the ones the player reads back, and --loudness takes only what it
// understands.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "disk/DiskMusic.h"
#include "playlist/M3uReader.h"

namespace larkspin::kit {
namespace {

TEST(DiskPlaylist, CarriesEachGainAboveItsTrackAndThePlayerReadsItBack) {
  DiskMusic music;
  // Gains are written with two decimals, so -3.204 becomes -3.20 and reads back as -3.2, which is
  // why the comparison below does not use -3.204.
  music.tracks.push_back({"/src/a.xm", 0, "music/a.xm", "A", -3.204f});
  // No gain gives no gain line, and reading back must leave it unset rather than pass on the line
  // above A.
  music.tracks.push_back({"/src/b.ogg", 0, "music/b.ogg", "B", std::nullopt});
  music.tracks.push_back({"/src/c.it", 0, "music/c.it", "C", 11.5f});
  const std::string text = diskPlaylist(music);
  EXPECT_EQ(text,
            "#EXTM3U\r\n#LARKSPIN-GAIN:-3.20 dB\r\n#EXTINF:-1,A\r\nmusic/a.xm\r\n#EXTINF:-1,B\r\nmusic/b.ogg\r\n"
            "#LARKSPIN-GAIN:+11.50 dB\r\n#EXTINF:-1,C\r\nmusic/c.it\r\n");
  std::vector<M3uEntry> entries;
  readM3u(entries, std::as_bytes(std::span(text.data(), text.size())));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].title, "A");
  // value_or turns a missing gain into 0, which fails the comparison.
  EXPECT_NEAR(entries[0].gainDb.value_or(0.0f), -3.2f, 1e-6f);
  EXPECT_FALSE(entries[1].gainDb);
  EXPECT_NEAR(entries[2].gainDb.value_or(0.0f), 11.5f, 1e-6f);
}

TEST(DiskCommand, ALoudnessItDoesNotUnderstandIsAUsageError) {
  for (const char* bad : {"loud", "-3", "-16LUFS"}) {
    // Neither path exists, so a run that accepted the value would still fail; status 2, not just
    // any failure, is what marks the usage error.
    const std::string command = std::string("'") + LARKSPIN_KIT +
                                "' disk /nonexistent/out --music /nonexistent --loudness " + bad + " 2>/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2) << bad;
  }
}

}  // namespace
}  // namespace larkspin::kit
