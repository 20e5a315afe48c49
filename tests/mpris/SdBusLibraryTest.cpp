// The session-bus library loaded on demand: the system's libsystemd gives
// the whole table, and a missing library or a missing function gives no
// table and says which.
#include "mpris/SdBusLibrary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

namespace larkspin::mpris {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

TEST(SdBusLibrary, TheSystemsLibraryGivesEveryFunctionAndTheVtableFormat) {
  const SdBusLoad& loaded = SdBusLibrary::system();
  ASSERT_NE(loaded.library, nullptr) << loaded.problem;
  EXPECT_THAT(loaded.problem, IsEmpty());
  const SdBusLibrary& sd = *loaded.library;
#define LARKSPIN_EXPECT_FOUND(name) EXPECT_NE(sd.name, nullptr) << #name;
  LARKSPIN_SD_BUS_FUNCTIONS(LARKSPIN_EXPECT_FOUND)
#undef LARKSPIN_EXPECT_FOUND
  ASSERT_NE(sd.vtableFormat(), nullptr);
  EXPECT_EQ(&SdBusLibrary::system(), &loaded) << "loaded once";
}

TEST(SdBusLibrary, AMissingLibraryOrFunctionGivesNoTableAndSaysWhich) {
  struct Case {
    const char* file;
    const char* problem;
  };
  const Case cases[] = {
      {"libsystemd-not-here.so.0", "libsystemd-not-here.so.0"},
      // The stand-in has sd_bus_open_user and nothing after it.
      {LARKSPIN_STUB_SD_BUS, "has no sd_bus_flush_close_unref"},
  };
  for (const Case& c : cases) {
    const SdBusLoad loaded = SdBusLibrary::load(c.file);
    EXPECT_EQ(loaded.library, nullptr) << c.file;
    EXPECT_THAT(loaded.problem, HasSubstr(c.problem)) << c.file;
  }
}

// What SD_BUS_VTABLE_START would have written, with the format symbol's
// address from the loaded library, and the members after it as they were.
TEST(SdBusLibrary, AVtableStartsAsTheHeadersMacroWouldWithTheLibrarysFormat) {
  const SdBusLoad& loaded = SdBusLibrary::system();
  ASSERT_NE(loaded.library, nullptr) << loaded.problem;
  static const sd_bus_vtable kMembers[] = {
      SD_BUS_METHOD("Ping", "", "", nullptr, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_SIGNAL("Pinged", "x", 0),
      SD_BUS_VTABLE_END,
  };
  const std::vector<sd_bus_vtable> vtable = loaded.library->vtable(kMembers, SD_BUS_VTABLE_DEPRECATED);
  ASSERT_EQ(vtable.size(), 4u);
  const sd_bus_vtable& start = vtable.front();
  EXPECT_EQ(start.type, _SD_BUS_VTABLE_START);
  EXPECT_EQ(start.flags, SD_BUS_VTABLE_DEPRECATED);
  EXPECT_EQ(start.x.start.element_size, sizeof(sd_bus_vtable));
  EXPECT_EQ(start.x.start.features, static_cast<uint64_t>(_SD_BUS_VTABLE_PARAM_NAMES));
  EXPECT_EQ(start.x.start.vtable_format_reference, loaded.library->vtableFormat());
  EXPECT_EQ(std::memcmp(&vtable[1], kMembers, sizeof kMembers), 0);
  EXPECT_EQ(vtable.back().type, _SD_BUS_VTABLE_END);
}

}  // namespace
}  // namespace larkspin::mpris
