/*
 * Compares path normalization and extension lookup with literal expected strings. Normalizing
 * works on text alone, so dot segments and non-ASCII bytes come through unchanged.
 */
#include "vfs/VirtualFileSystem.h"

#include <gtest/gtest.h>

namespace larkspin {
namespace {

TEST(NormalizePath, RewritesSlashesAndCaseOnly) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"Data\\Cover.TGA", "data/cover.tga"},
      {"a//b\\\\c", "a/b/c"},
      {"\\\\server\\\\", "/server/"},
      {"./A/../B", "./a/../b"},            // dots are not resolved
      {"\xC3\x89T\xC3\x89.MP3", "\xC3\x89t\xC3\x89.mp3"},  // bytes >= 0x80 stay
      {"", ""},
      {"///", "/"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalizedPath(c.in), c.out) << c.in;
}

TEST(ExtensionOf, IsTheTextAfterTheLastDot) {
  EXPECT_EQ(extensionOf("a.b.pak"), "pak");
  EXPECT_EQ(extensionOf("skins/data.pak"), "pak");
  // No dot and a final dot give the same empty result, so a caller cannot tell them apart.
  EXPECT_EQ(extensionOf("noext"), "");
  EXPECT_EQ(extensionOf("trailing."), "");
}

}  // namespace
}  // namespace larkspin
