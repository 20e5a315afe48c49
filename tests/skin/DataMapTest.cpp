// The two data maps: fields in range, ignored bits clear, and regions that
// give every band a full threshold ramp and every glow channel some pixels.
#include "SkinFixture.h"

namespace larkspin::skintest {
namespace {

// Checks the packed pixels of the two data maps, each test running once for each map name listed
// at the end. The threshold sits in bits 0 to 7, the glow flags in bits 11 to 14 and the band in
// bits 20 to 23, where 0 means no band. The first test guards these fields; the others count
// pixels per band or per flag, and the last also compares the base and over pictures at the same
// index.
constexpr uint32_t kUsedBits = 0x00F078FFu;  // threshold, glow 0..3, band
constexpr std::array<uint32_t, 4> kGlowBits{0x800u, 0x1000u, 0x2000u, 0x4000u};

class DataMap : public ::testing::TestWithParam<const char*> {};

TEST_P(DataMap, FieldsStayInRangeAndIgnoredBitsAreZero) {
  const Surface& map = Skin::get().picture(GetParam());
  for (int y = 0; y < map.height(); ++y) {
    for (int x = 0; x < map.width(); ++x) {
      const uint32_t d = map.at(x, y);
      ASSERT_EQ(d & ~kUsedBits, 0u) << x << "," << y;
      const uint32_t band = (d >> 20) & 15u;
      // The field could hold up to 15, but the tests below use it as an index into arrays of nine.
      ASSERT_LE(band, 8u) << x << "," << y;
      if (band != 0) {
        ASSERT_GE(d & 255u, 1u) << "band pixel with threshold 0 never lights, at " << x << "," << y;
      }
    }
  }
}

TEST_P(DataMap, EveryBandRampsFromQuietToLoud) {
  const Surface& map = Skin::get().picture(GetParam());
  std::array<int, 9> lowest{};
  std::array<int, 9> highest{};
  std::array<int, 9> count{};
  // One above the largest threshold, so the first pixel of a band sets the minimum, and a band
  // without pixels keeps 256 and fails.
  lowest.fill(256);
  for (uint32_t d : map.pixels()) {
    const auto band = static_cast<size_t>((d >> 20) & 15u);
    const int threshold = static_cast<int>(d & 255u);
    if (band == 0) continue;
    ++count[band];
    lowest[band] = std::min(lowest[band], threshold);
    highest[band] = std::max(highest[band], threshold);
  }
  for (size_t band = 1; band <= 8; ++band) {
    SCOPED_TRACE(band);
    EXPECT_GT(count[band], 200);
    EXPECT_LE(lowest[band], 12) << "a quiet band lights a little";
    EXPECT_GE(highest[band], 240) << "only a loud band lights it all";
  }
}

TEST_P(DataMap, GlowChannelsHaveAccents) {
  const Surface& map = Skin::get().picture(GetParam());
  for (uint32_t bit : kGlowBits) {
    int count = 0;
    for (uint32_t d : map.pixels()) count += (d & bit) ? 1 : 0;
    EXPECT_GT(count, 10) << std::hex << bit;
  }
}

// Where a band can switch a pixel, the over picture must actually differ
// somewhere, or the band would show nothing.
TEST_P(DataMap, OverPictureIsLitWhereTheBandsAre) {
  const std::string name = GetParam();
  // Cutting the 8 characters of the ending from coverdata.tga leaves cover, which then names
  // cover.tga and coverover.tga.
  const std::string scene = name.substr(0, name.size() - std::string("data.tga").size());
  const Surface& map = Skin::get().picture(name);
  const Surface& base = Skin::get().picture(scene + ".tga");
  const Surface& over = Skin::get().picture(scene + "over.tga");
  std::array<int, 9> differing{};
  for (size_t i = 0; i < map.pixels().size(); ++i) {
    const auto band = static_cast<size_t>((map.pixels()[i] >> 20) & 15u);
    if (band != 0 && base.pixels()[i] != over.pixels()[i]) ++differing[band];
  }
  for (size_t band = 1; band <= 8; ++band) EXPECT_GT(differing[band], 100) << "band " << band;
}

INSTANTIATE_TEST_SUITE_P(Skin, DataMap, ::testing::Values("coverdata.tga", "postcoverdata.tga"));

}  // namespace
}  // namespace larkspin::skintest
