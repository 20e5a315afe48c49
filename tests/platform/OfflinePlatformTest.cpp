// The offline platform keeps the seam's rules and shows, in picture(), what
// a screen would show of the window.
#include "platform/offline/OfflinePlatform.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace larkspin {
namespace {

// A 4 x 2 picture: opaque colours on the left, a half-transparent pixel and
// a fully transparent one on the right of each row.
const std::vector<uint32_t> kPicture = {0xFF102030u, 0xFFFFFFFFu, 0x80404040u, 0x00000000u,
                                        0xFF000000u, 0xFF0000FFu, 0x40202020u, 0x00000000u};

TEST(OfflinePlatform, TheLayeredWindowShowsThePictureScaledByItsOpacity) {
  OfflinePlatform platform;
  ASSERT_TRUE(platform.createWindow({4, 2, "t", "c", true}));
  EXPECT_EQ(platform.presentCount(), 0u);
  EXPECT_EQ(platform.picture().pixels, std::vector<uint32_t>(8, 0u)) << "nothing shown before the first picture";

  platform.present({kPicture, 4, 2}, 255);
  EXPECT_EQ(platform.picture().pixels, kPicture);
  platform.present({kPicture, 4, 2}, 128);
  EXPECT_EQ(platform.picture().pixels[0], 0x80081018u) << "every byte, alpha too, times 128 / 255";
  EXPECT_EQ(platform.picture().pixels[2], 0x40202020u);
  platform.present({kPicture, 4, 2}, 0);
  EXPECT_EQ(platform.picture().pixels, std::vector<uint32_t>(8, 0u));

  // A smaller picture covers the top-left; the rest of the window is empty.
  platform.present({std::span(kPicture).first(2), 2, 1}, 255);
  EXPECT_EQ(platform.picture().pixels, (std::vector<uint32_t>{0xFF102030u, 0xFFFFFFFFu, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(platform.presentCount(), 4u);
  platform.present({kPicture, 5, 2}, 255);  // invalid: too few pixels
  EXPECT_EQ(platform.presentCount(), 4u);
}

TEST(OfflinePlatform, TheOpaqueWindowShowsColoursInsideItsShapeOnly) {
  OfflinePlatform platform(false);
  ASSERT_FALSE(platform.layered());
  ASSERT_TRUE(platform.createWindow({4, 2, "t", "c", false}));
  platform.presentOpaque({kPicture, 4, 2});
  EXPECT_EQ(platform.picture().pixels[2], 0xFF404040u) << "alpha ignored: no shape, all of it shows";
  EXPECT_EQ(platform.picture().pixels[3], 0xFF000000u);

  const std::vector<RowRun> shape = {{0, 3, 0}, {1, 2, 1}};
  platform.setShape(shape);
  platform.presentOpaque({kPicture, 4, 2});
  EXPECT_EQ(platform.picture().pixels,
            (std::vector<uint32_t>{0xFF102030u, 0xFFFFFFFFu, 0xFF404040u, 0, 0, 0xFF0000FFu, 0, 0}));
}

TEST(OfflinePlatform, EachTickRunsThePostedWorkThenTheFrameUntilTheWindowIsGone) {
  OfflinePlatform platform;
  std::vector<std::string> events;
  platform.setWindowProc([&](Message m, uintptr_t w, intptr_t l) -> intptr_t {
    events.push_back(m == Message::Create ? "create" : m == Message::Destroy ? "destroy" : "message");
    EXPECT_TRUE(platform.windowExists());
    return platform.defaultWindowProc(m, w, l);
  });
  int frames = 0;
  platform.setTickCallback([&] {
    events.push_back("frame");
    // The third frame asks to close, as the window manager would.
    if (++frames == 3) platform.postMessage(Message::SysCommand, SysCommand::Close, 0);
  });
  EXPECT_FALSE(platform.tick()) << "no window, no frame";
  ASSERT_TRUE(platform.createWindow({4, 2, "t", "c", true}));
  std::thread([&] { platform.post([&] { events.push_back("posted"); }); }).join();
  platform.runUntilWindowGone();
  EXPECT_FALSE(platform.windowExists());
  EXPECT_EQ(events,
            (std::vector<std::string>{"create", "posted", "frame", "frame", "frame", "message", "message", "destroy"}));
}

}  // namespace
}  // namespace larkspin
