// The skin travels as resource 105 of type "PAKFILE" and mounts as data.pak.
#include "platform/EmbeddedArchive.h"
#include "vfs/PakFormat.h"
#include "vfs/VirtualFileSystem.h"

#include <gtest/gtest.h>

namespace larkspin {
namespace {

TEST(EmbeddedArchive, TheResourceMountsAsTheSkin) {
  const auto archive = embeddedArchive();
  ASSERT_FALSE(archive.empty());
  PakFormat pak([](std::string_view, std::string_view) {});
  VirtualFileSystem files;
  files.registerFormat(pak);
  ASSERT_TRUE(files.mountByExtension("data.pak", archive));
  const auto cover = files.readWholeFile("data/cover.tga");
  ASSERT_TRUE(cover.has_value());
  EXPECT_GT(cover->size(), 430u * 248u * 4u);
  files.unmountAll();
}

}  // namespace
}  // namespace larkspin
